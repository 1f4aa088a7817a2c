// Defaults for the address sanitizer of sanitized builds, compiled into every
// target that links the platform layer (platform/CMakeLists.txt), so they
// hold for every program. ASAN_OPTIONS still overrides each one it names.
//
// intercept_tls_get_addr=0: the runtime of GCC 12 mistakes a dynamic TLS
// block of a loaded module that happens to start 16 bytes into a page for
// an old glibc block with a header, reads two words before it as that
// block's bounds, and the leak checker's tracer then crashes at exit. The
// blocks are ordinary heap blocks reachable from the thread's descriptor, so
// the leak check does not need the interception.
#if defined(__SANITIZE_ADDRESS__)
extern "C" __attribute__((visibility("default"), used)) const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
#endif

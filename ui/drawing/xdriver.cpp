/*
 * Gives output drivers a shared way to append bytes and text to an in-memory buffer, and reads a
 * print resolution from a devmode. The driver only borrows the spooler named by SetOutput, while
 * the spooler frees its buffer.
 */
#include "ui/drawing/xdriver.h"

#include <cstring>

namespace Qvpf {

CXSpooler::~CXSpooler() {
  if (buffer != nullptr) {
    buffer->used = 0;
    buffer->data[0] = 0;
  }
  ByteBuffer::Free(buffer);
}

bool CXDriver::SetOutput(CXSpooler* output) {
  m_output = output;
  if (output != nullptr && output->buffer != nullptr) {
    output->buffer->used = 0;
    output->buffer->data[0] = 0;
  }
  return true;
}

bool CXDriver::WriteBytes(const void* data, int32_t length) {
  // Having nothing to write counts as success, even before an output is set.
  if (data == nullptr || length == 0) return true;
  if (length < 0 || m_output == nullptr) return false;
  return ByteBuffer::Append(m_output->buffer, data, static_cast<uint32_t>(length));
}

bool CXDriver::WriteString(const char* text) {
  if (text == nullptr || *text == 0) return true;
  if (m_output == nullptr) return false;
  return ByteBuffer::Append(m_output->buffer, text, static_cast<uint32_t>(std::strlen(text)));
}

bool DevmodeResolution(const DrawingTarget* target, int32_t resolution[2]) {
  if (target == nullptr || target->devmode == nullptr) return false;
  // The predefined qualities, such as DMRES_HIGH, are negative; they pass through with their sign,
  // and CGraphics then finds no usable resolution.
  resolution[0] = resolution[1] = static_cast<int16_t>(target->devmode->dmPrintQuality);
  return true;
}

}  // namespace Qvpf

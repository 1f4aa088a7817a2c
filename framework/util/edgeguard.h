// The boundary between a plug-in and its host. A C++ exception that leaves a
// COM method, a window or dialog procedure or an exported function crosses
// frames the host compiled without our unwinding rules: the host ends at
// std::terminate. Every such boundary runs its body through GuardEdge, which
// turns whatever is thrown into the boundary's failure answer and leaves a
// line on the debugger output naming the boundary.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "platform/winsys.h"

namespace Qvpf {

inline void ReportEdgeFault(const char* edge, const char* what) noexcept {
  try {
    std::string line = "prn: exception stopped at ";
    line += edge != nullptr ? edge : "?";
    line += ": ";
    line += what != nullptr ? what : "?";
    line += "\n";
    OutputDebugStringA(line.c_str());
  } catch (...) {
    // Without memory for the line the answer is still the failure.
  }
}

// Runs `body` and answers its result, or `failure` when it throws.
template <class Result, class Body>
Result GuardEdge(const char* edge, Result failure, Body&& body) noexcept {
  try {
    return std::forward<Body>(body)();
  } catch (const std::exception& error) {
    ReportEdgeFault(edge, error.what());
  } catch (...) {
    ReportEdgeFault(edge, "an exception of no standard type");
  }
  return failure;
}

// The same for a body that answers nothing.
template <class Body>
void GuardEdgeVoid(const char* edge, Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
  } catch (const std::exception& error) {
    ReportEdgeFault(edge, error.what());
  } catch (...) {
    ReportEdgeFault(edge, "an exception of no standard type");
  }
}

}  // namespace Qvpf

// The output-driver interface of the drawing layer, its base with the spool
// buffer, and the spool buffer itself. Points, rectangles and widths reach
// a driver in device units, y growing downwards.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32.h"
#include "ui/drawing/bytebuffer.h"
#include "ui/drawing/drawingtypes.h"

namespace Qvpf {

// The in-memory spool buffer that the printer drivers append to. Its owner
// creates the buffer right after constructing it.
class CXSpooler {
 public:
  CXSpooler() = default;
  virtual ~CXSpooler();
  CXSpooler(const CXSpooler&) = delete;
  CXSpooler& operator=(const CXSpooler&) = delete;

  ByteBuffer* buffer = nullptr;
};

class IXDriver {
 public:
  virtual ~IXDriver() = default;
  virtual bool GetResolution(const DrawingTarget* target, int32_t resolution[2]) = 0;
  virtual bool IsReady() = 0;
  virtual bool StrokePath(const DrawingTarget* target, const PathPoint* points, size_t count,
                          const BrushDescriptor* penColour, const PenStyle* penStyle) = 0;
  virtual bool StrokeAndFillPath(const DrawingTarget* target, const PathPoint* points, size_t count,
                                 const BrushDescriptor* penColour, const PenStyle* penStyle,
                                 const BrushDescriptor* brush) = 0;
  virtual bool FillPath(const DrawingTarget* target, const PathPoint* points, size_t count,
                        const BrushDescriptor* brush) = 0;
  virtual bool DrawImage(const DrawingTarget* target, const RECT* rect, const ImageRef* image, int32_t reserved,
                         uint32_t rop) = 0;
  // Empties the spool buffer and keeps it.
  virtual bool SetOutput(CXSpooler* output) = 0;
  // Append to the spool buffer; false when it cannot grow.
  virtual bool WriteBytes(const void* data, int32_t length) = 0;
  virtual bool WriteString(const char* text) = 0;
};

class CXDriver : public IXDriver {
 public:
  bool SetOutput(CXSpooler* output) override;
  bool WriteBytes(const void* data, int32_t length) override;
  bool WriteString(const char* text) override;

 protected:
  CXSpooler* Output() const { return m_output; }

 private:
  CXSpooler* m_output = nullptr;
};

// The print quality of the target's devmode (a signed 16-bit value) for x
// and y; false without a target or devmode.
bool DevmodeResolution(const DrawingTarget* target, int32_t resolution[2]);

}  // namespace Qvpf

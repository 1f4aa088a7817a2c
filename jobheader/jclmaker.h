// The job-header maker: the text before the page description of a job (the
// universal exit, PJL set lines and job attributes, the language switch)
// and the text after it (the universal exit and the end of the job). Each
// line comes from one item; the maker creates the items one after another
// in the order of its emission table.
#pragma once

#include <string>

#include "jobheader/jclitem.h"

namespace Qvpf {

class IDeviceModelMgr;
class CJobInfo;

class CJclMakerBase {
 public:
  virtual ~CJclMakerBase() = default;
  // Append to `out`; the base writes nothing and succeeds.
  virtual bool MakeHeader(std::string& out);
  virtual bool MakeTrailer(std::string& out);
};

class CJclMaker : public CJclMakerBase {
 public:
  // The dialect is the job-header mode; the printers of this system take 3.
  CJclMaker(IDeviceModelMgr* deviceModel, CJobInfo* jobInfo, JclDialect dialect = kJclDialectPjlAttributes);

  // Both return true; dialect 0 writes nothing.
  bool MakeHeader(std::string& out) override;
  bool MakeTrailer(std::string& out) override;

  // "PS", "PCL", "QDN", "KTVN" of "PDLKind"; any other answer keeps the
  // PDL kind (PostScript until one is read).
  void ReadPdlKind();
  PdlKind Pdl() const { return pdlKind_; }
  JclDialect Dialect() const { return dialect_; }
  // The page-information record of the job, when its creator keeps one
  // (not owned); the booklet value and the second-side start need it.
  void SetPageInfo(const JclPageInfo* pageInfo) { pageInfo_ = pageInfo; }

 private:
  IDeviceModelMgr* deviceModel_;
  CJobInfo* jobInfo_;
  JclDialect dialect_;
  PdlKind pdlKind_ = kPdlPostScript;
  const JclPageInfo* pageInfo_ = nullptr;
};

}  // namespace Qvpf

// The summary's add pictures ("BMP_T010_AddCovers", "BMP_T010_AddInserts",
// "BMP_T010_AddExceptions" and their D045 twins): a click opens the add
// dialog of the feature's "*Action:" in the add flow. The inserts and
// exceptions pictures show the hand cursor and take clicks only while the
// list holds fewer than 250 of their kind.
#pragma once

#include "ui/display/controls/pictures/actionbitmap.h"

namespace Qvpf {

class CActionBitmap_SP : public CActionBitmap {
 public:
  using CActionBitmap::CActionBitmap;

  // The add flow for the three add dialogs; any other name opens nothing.
  INT_PTR OpenDialog(const std::string& dialogName) override;
};

class CActionBitmap_Covers : public CActionBitmap_SP {
 public:
  using CActionBitmap_SP::CActionBitmap_SP;
};

// A picture that adds entries of a kind the list limits.
class CActionBitmap_Limited : public CActionBitmap_SP {
 public:
  using CActionBitmap_SP::CActionBitmap_SP;

  LRESULT OnSetCursor(CMsgInfo& message) override;
  LRESULT OnClicked(CMsgInfo& message) override;
  virtual bool CanAdd() = 0;
};

class CActionBitmap_Inserts : public CActionBitmap_Limited {
 public:
  using CActionBitmap_Limited::CActionBitmap_Limited;
  bool CanAdd() override;
};

class CActionBitmap_Exceptions : public CActionBitmap_Limited {
 public:
  using CActionBitmap_Limited::CActionBitmap_Limited;
  bool CanAdd() override;
};

}  // namespace Qvpf

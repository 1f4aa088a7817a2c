/*
 * Reads and sets print options through the device model and builds the text frames that carry
 * PostScript into the job. The option tests rest on the two Get methods, which clear their result
 * first and return false when there is no device model or the read fails. The static wrappers work
 * from their arguments alone; MakeDeviceFeature also needs the device model, and MakeResource the
 * name list, so Init or the server must have set those members beforehand.
 */
#include "ps/main/functions/invocation.h"

#include "ps/main/devicemodelmgrps.h"

namespace Qvpf {

bool CInvocation::GetOptionString(const char* feature, std::string& option) {
  option.clear();
  return m_deviceModel != nullptr && m_deviceModel->GetOptionString(feature, option) == S_OK;
}

bool CInvocation::IsOption(const char* feature, const char* option) {
  std::string current;
  return GetOptionString(feature, current) && current == option;
}

// Not the opposite of IsOption: when the option cannot be read, both return false. A test for "not
// Off" therefore leaves its feature out on a failed read.
bool CInvocation::IsNotOption(const char* feature, const char* option) {
  std::string current;
  return GetOptionString(feature, current) && current != option;
}

bool CInvocation::GetOptionInt(const char* feature, int32_t& value) {
  value = 0;
  return m_deviceModel != nullptr && m_deviceModel->GetOptionInt(feature, value) == S_OK;
}

bool CInvocation::SetOption(const char* feature, const char* option) {
  if (m_deviceModel == nullptr) return false;
  // The print-time manager keeps a mapped twin in step; any other manager
  // sets the feature alone.
  if (auto* ps = dynamic_cast<CDeviceModelMgrPS*>(m_deviceModel))
    return ps->MapInputSlotKeyword(feature, option) == S_OK;
  return m_deviceModel->SetOptionString(feature, option) == S_OK;
}

std::string CInvocation::MakeNonPPDFeature(const std::string& feature, const std::string& option,
                                           const std::string& code) {
  // The feature name joins the marker without a space, so "FrameNup" and "False" give
  // "OEMPluginFrameNup False".
  std::string text = "featurebegin{\r\n%%BeginNonPPDFeature: OEMPlugin";
  text += feature;
  text += ' ';
  text += option;
  text += "\r\n";
  text += code;
  text += "\r\n%%EndNonPPDFeature\r\n}featurecleanup\r\n";
  return text;
}

std::string CInvocation::MakeProcSetCall(const std::string& feature, const std::string& procedure,
                                         const std::string& operands) {
  // The operands serve twice, as the option in the marker line and as code. No space is needed
  // after them because the slash of "/Custom" starts a new PostScript token.
  return MakeNonPPDFeature(feature, operands, operands + "/Custom/ProcSet findresource/" + procedure + " get exec");
}

std::string CInvocation::MakeProcSetCallIfKnown(const std::string& feature, const std::string& procedure,
                                                const std::string& operands, const std::string& option) {
  // The printer's procedure set is asked for the shift procedure whatever
  // the procedure called.
  std::string code = "/Custom/ProcSet findresource/setimageshiftmmper10 2 copy known {\r\n";
  code += operands;
  code += "/Custom/ProcSet findresource/";
  code += procedure;
  code += " get exec\r\n} if";
  return MakeNonPPDFeature(feature, option, code);
}

// Uses the first invocation listed for the option and returns an empty string when there is none,
// so callers can append the result untested.
std::string CInvocation::MakeDeviceFeature(const std::string& feature, const std::string& option) {
  std::vector<std::string> values;
  if (m_deviceModel == nullptr ||
      m_deviceModel->GetOptionAttributeList(feature, option, "*Invocation:", values) != S_OK || values.empty())
    return {};
  return "featurebegin{\r\n%%BeginFeature: *" + feature + " " + option + "\r\n" + values.front() +
         "\r\n%%EndFeature\r\n}featurecleanup\r\n";
}

std::string CInvocation::MakeResource(const std::string& name, const std::string& body) {
  // The name is recorded even though the text goes back to the caller; without a list the text is
  // still built.
  if (m_procSets != nullptr) m_procSets->push_back(name);
  return "%%BeginResource: file " + name + "\r\n" + body + "\r\n%%EndResource\r\n";
}

}  // namespace Qvpf

// prnhost monitor-settings: the language monitor's installation settings
// (the SNMP community, stored scrambled; the SNMPv3 user and passwords; the
// port mode; the TCP client's keep-alive interval).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "host/prnhost/command.h"
#include "langmon/lmcommunity.h"
#include "langmon/lmnames.h"
#include "platform/internal.h"
#include "platform/win32.h"

namespace prnhost {
namespace {

// Writes the language monitor's installation settings into two registry keys under
// HKEY_LOCAL_MACHINE. RunMonitorSettings checks which options were given together before it opens
// a key, while the community's text and the numbers are checked where they are written. The
// community and the SNMPv3 values go to the first key, which is closed before the second is opened
// for the port mode and the keep-alive interval. The helpers report a refused registry call by
// throwing, so a return from them means the value is stored.
HKEY CreateKey(const WCHAR* path) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    throw CommandError{"cannot open the monitor's settings"};
  return key;
}

// The byte count takes in the terminating null, as REG_SZ expects: "ChangeCN00" has 10 characters
// and is written as 22 bytes.
void SetString(HKEY key, const WCHAR* name, const std::u16string& value) {
  if (RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))) != ERROR_SUCCESS)
    throw CommandError{"cannot write the monitor's settings"};
}

void SetDword(HKEY key, const WCHAR* name, const std::string& text) {
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 10);
  // strtoul leaves end at the first character it did not take, so "12x" is refused at the x. Empty
  // text needs its own test, because there end points at the terminator and the value reads as 0.
  if (text.empty() || *end || value > 0xFFFFFFFFul) throw UsageError{"'" + text + "' is not a number"};
  const DWORD word = static_cast<DWORD>(value);
  if (RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), sizeof(word)) != ERROR_SUCCESS)
    throw CommandError{"cannot write the monitor's settings"};
}

// The community key of the installation: made once, of letters and spaces.
std::string CommunityKey(HKEY key) {
  WCHAR stored[64] = {};
  // Two bytes of the zeroed buffer are held back, so the last WCHAR stays null and the text is
  // terminated even if the registry value was stored without a null. A value over 126 bytes makes
  // the query fail and a new key is made.
  DWORD size = sizeof(stored) - 2, type = 0;
  if (RegQueryValueExW(key, u"CommunityKey", nullptr, &type, reinterpret_cast<BYTE*>(stored), &size) == ERROR_SUCCESS &&
      type == REG_SZ) {
    const std::string text = qvplat::ToUtf8(stored);
    // A stored value that fails this check is not returned; the code below replaces it.
    if (qvlm::IsCommunityKey(text.c_str())) return text;
  }
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz ";
  std::random_device random;
  std::string made;
  // sizeof counts the literal's null, hence the minus one: 52 letters and the space give indexes 0
  // to 52.
  for (size_t i = 0; i < qvlm::kCommunityKeyLength; ++i) made += kAlphabet[random() % (sizeof(kAlphabet) - 1)];
  // The key has to be stored as well as returned, since the community is scrambled with it and
  // later runs must find the same one.
  SetString(key, u"CommunityKey", qvplat::FromUtf8(made));
  return made;
}

int RunMonitorSettings(const Args& args) {
  if (!args.Positional({"--community", "--snmp-user", "--snmp-auth-password", "--snmp-privacy-password",
                        "--port-mode", "--connect-time"})
           .empty())
    throw UsageError{"monitor-settings takes options only"};
  const auto community = args.Option("--community");
  const auto user = args.Option("--snmp-user");
  const auto auth = args.Option("--snmp-auth-password");
  const auto privacy = args.Option("--snmp-privacy-password");
  const auto portMode = args.Option("--port-mode");
  const auto connectTime = args.Option("--connect-time");
  if ((user || auth || privacy) && !(user && auth && privacy))
    throw UsageError{"--snmp-user needs --snmp-auth-password and --snmp-privacy-password"};
  // The check above guarantees that privacy is set whenever auth is, so reading both here is
  // sound.
  if (auth && (auth->size() < 8 || privacy->size() < 8)) throw UsageError{"SNMPv3 passwords have at least 8 characters"};
  if (!community && !user && !portMode && !connectTime) throw UsageError{"monitor-settings needs a setting"};
  HKEY monitor = CreateKey(qvlm::kStatusMonitorKey);
  if (community) {
    char scrambled[257] = {};
    // The length is tested first, so a community of the wrong length never causes a key to be
    // made.
    if (community->empty() || community->size() > 128 ||
        !qvlm::ScrambleCommunity(community->c_str(), CommunityKey(monitor).c_str(), scrambled, sizeof(scrambled))) {
      RegCloseKey(monitor);
      throw UsageError{"the community is 1 to 128 printable ASCII characters"};
    }
    std::u16string stored;
    // Each scrambled byte becomes one UTF-16 unit of the same value. The step through unsigned
    // char prevents sign extension: byte 0xE9 gives 0x00E9, not 0xFFE9.
    for (const char* p = scrambled; *p; ++p) stored += static_cast<char16_t>(static_cast<unsigned char>(*p));
    // SelectCN holds the name of the value that carries the community, so this text and the value
    // name on the next line must stay the same.
    SetString(monitor, u"SelectCN", u"ChangeCN00");
    SetString(monitor, u"ChangeCN00", stored);
    std::printf("community stored (scrambled: an obfuscation, not a protection)\n");
  }
  if (user) {
    SetString(monitor, u"SnmpUser", qvplat::FromUtf8(*user));
    SetString(monitor, u"SnmpAuthPassword", qvplat::FromUtf8(*auth));
    SetString(monitor, u"SnmpPrivacyPassword", qvplat::FromUtf8(*privacy));
    std::printf("SNMPv3 user %s stored\n", user->c_str());
  }
  RegCloseKey(monitor);
  if (portMode || connectTime) {
    HKEY printers = CreateKey(qvlm::kStatusPrintersKey);
    if (portMode) SetDword(printers, u"MyPortMode", *portMode);
    if (connectTime) SetDword(printers, u"ConnectTime", *connectTime);
    RegCloseKey(printers);
  }
  return 0;
}

const RegisterCommand kMonitorSettings(
    {"monitor-settings", "write the language monitor's installation settings",
     "[--community TEXT] [--snmp-user NAME --snmp-auth-password TEXT --snmp-privacy-password TEXT]\n"
     "       [--port-mode N] [--connect-time N]\n\n"
     "--community stores the SNMP community of network printers, scrambled with the\n"
     "installation's community key (made on first use; the stored form is only an\n"
     "obfuscation). The SNMPv3 user and its two passwords (authPriv, SHA and AES) are\n"
     "stored together; without them the monitor makes no SNMPv3 request. --port-mode\n"
     "sets \"MyPortMode\" and --connect-time the TCP client's keep-alive interval\n"
     "(\"ConnectTime\", in receive rounds).",
     RunMonitorSettings,
     std::vector<std::string>{"--community=", "--snmp-user=", "--snmp-auth-password=", "--snmp-privacy-password=",
                              "--port-mode=", "--connect-time="}});

}  // namespace
}  // namespace prnhost

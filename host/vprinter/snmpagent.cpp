// The virtual printer's SNMP objects for snmpd: its pass_persist protocol
// ("PING", "get", "getnext", "set" with an object identifier line) answered
// from the state file the printer keeps. The file is read again for every
// request, so the job table follows the printer.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "host/vprinter/vprinter.h"

namespace qvhost {
namespace {

using Oid = std::vector<unsigned long>;

// One answerable object: `integer` decides whether Answer prints `value` or `text`, and the other
// one is only a filler.
struct AgentObject {
  Oid oid;
  bool integer;
  std::string text;
  long value;
};

const Oid kIdentifier = {1, 3, 6, 1, 4, 1, 32473, 8, 64, 4, 2, 1, 7, 2, 28110202};
// LoadObjects appends a column and a row to this prefix, so the first job's text ends in 3.1 and
// its state in 9.1.
const Oid kJobEntry = {1, 3, 6, 1, 4, 1, 32473, 8, 59, 6, 1, 1};

// ".1.3.6" and "1.3.6" both give {1, 3, 6}. Malformed text gives an empty list, which equals no
// object and sorts before them all: get then answers NONE and getnext the first object.
Oid ParseOid(const std::string& text) {
  Oid oid;
  size_t i = text.size() && text[0] == '.' ? 1 : 0;
  while (i < text.size()) {
    size_t end = text.find('.', i);
    if (end == std::string::npos) end = text.size();
    const std::string part = text.substr(i, end - i);
    // The digit check keeps signs, spaces and empty parts from std::stoul; ten digits are enough
    // for the largest 32-bit part, 4294967295.
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos || part.size() > 10) return {};
    oid.push_back(std::stoul(part));
    i = end + 1;
  }
  return oid;
}

std::string OidText(const Oid& oid) {
  std::string text;
  for (unsigned long part : oid) text += "." + std::to_string(part);
  return text;
}

// The objects of the state file, in order.
std::vector<AgentObject> LoadObjects(const std::string& file) {
  std::vector<AgentObject> objects;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::vector<std::pair<int, std::string>> jobs;
  while (std::getline(in, line)) {
    if (line.rfind("id ", 0) == 0) {
      objects.push_back({kIdentifier, false, line.substr(3), 0});
    } else if (line.rfind("until ", 0) == 0) {
      // A timed state: from the time given on, the identifier after it.
      const size_t space = line.find(' ', 6);
      if (space == std::string::npos) continue;
      const long long until = std::atoll(line.substr(6, space - 6).c_str());
      const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
      if (now < until) continue;
      // This changes only an identifier already loaded, so the "id" line has to come before the
      // "until" line in the file.
      for (AgentObject& object : objects)
        if (object.oid == kIdentifier) object.text = line.substr(space + 1);
    } else if (line.rfind("job ", 0) == 0) {
      const size_t space = line.find(' ', 4);
      if (space == std::string::npos) continue;
      // "job 3 ABC" gives state 3 and text "ABC"; the split is at the first space, so the text may
      // hold spaces itself.
      jobs.emplace_back(std::atoi(line.substr(4, space - 4).c_str()), line.substr(space + 1));
    }
  }
  // Rows count from 1 in file order, so a job added at the end leaves the earlier jobs' row
  // numbers as they were.
  for (size_t i = 0; i < jobs.size(); ++i) {
    Oid name = kJobEntry, state = kJobEntry;
    name.insert(name.end(), {3, i + 1});
    state.insert(state.end(), {9, i + 1});
    objects.push_back({name, false, jobs[i].second, 0});
    objects.push_back({state, true, "", jobs[i].first});
  }
  // The loop above yields 3.1, 9.1, 3.2, 9.2, but getnext takes the first greater object and so
  // needs 3.1, 3.2, 9.1, 9.2. Vectors compare part by part, with a prefix before its extensions.
  std::sort(objects.begin(), objects.end(), [](const AgentObject& a, const AgentObject& b) { return a.oid < b.oid; });
  return objects;
}

void Answer(std::FILE* out, const AgentObject* object) {
  if (!object) {
    std::fputs("NONE\n", out);
  } else if (object->integer) {
    std::fprintf(out, "%s\ninteger\n%ld\n", OidText(object->oid).c_str(), object->value);
  } else {
    // The value goes on one line: line breaks in it end at that line.
    std::string text = object->text.substr(0, object->text.find_first_of("\r\n"));
    std::fprintf(out, "%s\nstring\n%s\n", OidText(object->oid).c_str(), text.c_str());
  }
  // The other side waits for the answer before it asks again, so nothing may stay in the stream's
  // buffer.
  std::fflush(out);
}

// False means the end of the input with nothing read. An empty line is still true, and so is a
// last line without its line break.
bool ReadLine(std::FILE* in, std::string& line) {
  line.clear();
  int c;
  while ((c = std::fgetc(in)) != EOF && c != '\n') line += static_cast<char>(c);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return c != EOF || !line.empty();
}

}  // namespace

int RunSnmpAgent(const std::string& stateFile, std::FILE* in, std::FILE* out) {
  std::string command, oidLine;
  while (ReadLine(in, command)) {
    if (command == "PING") {
      std::fputs("PONG\n", out);
      std::fflush(out);
      continue;
    }
    if (command == "set") {
      // A set is followed by two lines, the object and the value. Both are consumed, or they would
      // be taken for the next commands.
      ReadLine(in, oidLine);
      ReadLine(in, oidLine);
      std::fputs("not-writable\n", out);
      std::fflush(out);
      continue;
    }
    if (command != "get" && command != "getnext") continue;
    if (!ReadLine(in, oidLine)) break;
    const Oid asked = ParseOid(oidLine);
    const std::vector<AgentObject> objects = LoadObjects(stateFile);
    const AgentObject* found = nullptr;
    for (const AgentObject& object : objects) {
      // The asked identifier need not exist for getnext: the bare job prefix leads to the first
      // row's text, and anything from the last object on finds nothing, which ends a walk with
      // NONE.
      if (command == "get" ? object.oid == asked : object.oid > asked) {
        found = &object;
        break;
      }
    }
    Answer(out, found);
  }
  return 0;
}

}  // namespace qvhost

// An SNMP agent for one test: snmpd on 127.0.0.1 with a free UDP port, a
// configuration written for the test (a read-only community and "override"
// lines for the objects the test needs) and a folder of its own for its
// persistent files, waited for until snmpget answers and stopped by its
// process id.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace adctest {

// The device-MIB object of an attribute: its name as a length-prefixed
// string, then the index.
inline std::string DeviceObject(const std::string& name, int index = 0) {
  std::string oid = "1.3.6.1.4.1.32473.9.2." + std::to_string(name.size());
  for (unsigned char c : name) oid += "." + std::to_string(c);
  return oid + "." + std::to_string(index);
}
// A column of the Printer-MIB's input table, device 1, row `row`.
inline std::string InputObject(int column, int row) {
  return "1.3.6.1.2.1.43.8.2.1." + std::to_string(column) + ".1." + std::to_string(row);
}

class SnmpAgent {
 public:
  static bool Available() { return Find("snmpd").size() && Find("snmpget").size(); }

  // Adds "override OID TYPE VALUE" (types: integer, unsigned, octet_str,
  // object_id).
  void Override(const std::string& oid, const std::string& type, const std::string& value) {
    lines_.push_back("override " + oid + " " + type + " " + value);
  }
  // Adds a configuration line as it stands.
  void Line(const std::string& line) { lines_.push_back(line); }
  // An SNMPv3 user (authPriv, SHA, AES); with an empty community at Start
  // the agent answers only this user.
  void Version3User(const std::string& user, const std::string& auth, const std::string& privacy) {
    lines_.push_back("createUser " + user + " SHA \"" + auth + "\" AES \"" + privacy + "\"");
    lines_.push_back("rouser " + user + " priv");
    probe_ = {"-v3", "-l", "authPriv", "-u", user, "-a", "SHA", "-A", auth, "-x", "AES", "-X", privacy};
  }
  void Tray(int row, int unit, int width, int length, const std::string& type, const std::string& color) {
    Override(InputObject(3, row), "integer", std::to_string(unit));
    Override(InputObject(4, row), "integer", std::to_string(width));
    Override(InputObject(5, row), "integer", std::to_string(length));
    Override(InputObject(21, row), "octet_str", "\"" + type + "\"");
    Override(InputObject(22, row), "octet_str", "\"" + color + "\"");
  }

  // Starts the agent in `folder`; false (with `error`) when it does not
  // answer within ten seconds.
  bool Start(const std::filesystem::path& folder, const std::string& community, std::string& error) {
    folder_ = folder;
    std::filesystem::create_directories(folder_);
    port_ = FreeUdpPort();
    community_ = community;
    std::ofstream config(folder_ / "snmpd.conf");
    config << "agentaddress udp:127.0.0.1:" << port_ << "\n";
    if (!community.empty()) config << "rocommunity " << community << " 127.0.0.1\n";
    for (const std::string& line : lines_) config << line << "\n";
    config.close();
    const std::string persistent = "SNMP_PERSISTENT_DIR=" + folder_.string();
    std::vector<std::string> environment = {persistent, "MIBS=", "MIBDIRS=" + folder_.string()};
    pid_ = Spawn(Find("snmpd"),
                 {"snmpd", "-f", "-C", "-c", (folder_ / "snmpd.conf").string(), "-Lf", (folder_ / "snmpd.log").string(),
                  "-p", (folder_ / "snmpd.pid").string()},
                 environment);
    if (pid_ <= 0) {
      error = "snmpd cannot be started";
      return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::vector<std::string> probe = {"snmpget"};
      if (community.empty()) probe.insert(probe.end(), probe_.begin(), probe_.end());
      else probe.insert(probe.end(), {"-v2c", "-c", community});
      probe.insert(probe.end(), {"-t", "0.3", "-r", "0", "-On", "127.0.0.1:" + std::to_string(port_), "1.3.6.1.2.1.1.3.0"});
      const pid_t get = Spawn(Find("snmpget"), probe, {"MIBS=", "MIBDIRS=" + folder_.string(),
                                                       "SNMP_PERSISTENT_DIR=" + (folder_ / "client").string()});
      int status = 0;
      if (get > 0 && waitpid(get, &status, 0) == get && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
      int agent = 0;
      if (waitpid(pid_, &agent, WNOHANG) == pid_) {
        pid_ = 0;
        error = "snmpd ended: see " + (folder_ / "snmpd.log").string();
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error = "snmpd did not answer within ten seconds";
    return false;
  }
  ~SnmpAgent() { Stop(); }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  int Port() const { return port_; }

  // A UDP port of 127.0.0.1 that nothing answers on.
  static int FreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t size = sizeof(address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
  }

 private:
  static std::string Find(const std::string& program) {
    for (const char* folder : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin", "/usr/local/bin"}) {
      const std::filesystem::path path = std::filesystem::path(folder) / program;
      if (access(path.c_str(), X_OK) == 0) return path.string();
    }
    return "";
  }
  // The program with its arguments, the process's environment and the
  // given additions; its output goes to /dev/null.
  static pid_t Spawn(const std::string& program, std::vector<std::string> arguments,
                     const std::vector<std::string>& additions) {
    // The additions first: the first of two equal names counts.
    std::vector<std::string> environment = additions;
    for (char** e = environ; *e != nullptr; ++e) environment.push_back(*e);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
  }

  std::filesystem::path folder_;
  std::vector<std::string> lines_;
  std::vector<std::string> probe_;
  std::string community_;
  int port_ = 0;
  pid_t pid_ = 0;
};

}  // namespace adctest

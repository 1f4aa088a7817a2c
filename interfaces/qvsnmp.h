// QVSNMP.DLL: the SNMP message library the language monitor loads from the
// spooler's driver folder. Plain C entry points, bound by name:
//   qvsnmp_get      one GET of an object
//   qvsnmp_get_next one GET-NEXT from an object (the walks are made of them)
// Version 2c with a community, or version 3 (authPriv, SHA, AES) with a
// user. The agent's UDP port is 161 unless QV_SNMP_PORT names another (a
// test hook: printers answer on 161).
#pragma once

#include <cstddef>

extern "C" {

// The request forms of `mode`.
inline constexpr int kQvSnmpWithCommunity = 0;
inline constexpr int kQvSnmpVersion3 = 2;

struct QvSnmpTarget {
  unsigned structSize;  // sizeof(QvSnmpTarget)
  const char* host;     // numeric IPv4 or IPv6 address
  int ipv6;             // the address is IPv6
  int mode;             // kQvSnmpWithCommunity or kQvSnmpVersion3
  const char* community;
  // Version 3: the user and its two passwords (at least 8 characters each).
  const char* user;
  const char* authPassword;
  const char* privacyPassword;
  unsigned timeoutMs;
  unsigned retries;
};

// The value types of an answer.
inline constexpr int kQvSnmpInteger = 1;   // INTEGER
inline constexpr int kQvSnmpUnsigned = 2;  // Gauge32, Counter32, TimeTicks
inline constexpr int kQvSnmpText = 3;      // OCTET STRING
inline constexpr int kQvSnmpObjectId = 4;  // OBJECT IDENTIFIER (as its text)
inline constexpr int kQvSnmpOther = 5;

struct QvSnmpAnswer {
  int type;
  long long integer;
  // The object the answer is for ("1.3.6..."), terminated and cut to fit.
  char objectId[256];
  // The caller's text buffer: an OCTET STRING or an OBJECT IDENTIFIER value
  // is copied into it, cut to textSize - 1 bytes and terminated;
  // textLength is the whole value's length.
  char* text;
  size_t textSize;
  size_t textLength;
};

// Results of the entry points.
inline constexpr int kQvSnmpOk = 0;
inline constexpr int kQvSnmpNoAnswer = 1;   // time-out, or the request could not be made
inline constexpr int kQvSnmpError = 2;      // an error status in the answer
inline constexpr int kQvSnmpMissing = 3;    // noSuchObject, noSuchInstance
inline constexpr int kQvSnmpEndOfView = 4;  // endOfMibView
inline constexpr int kQvSnmpBadRequest = 5;  // a target or object id that is not one

using QvSnmpGetFn = int (*)(const QvSnmpTarget* target, const char* objectId, QvSnmpAnswer* answer);

int qvsnmp_get(const QvSnmpTarget* target, const char* objectId, QvSnmpAnswer* answer);
int qvsnmp_get_next(const QvSnmpTarget* target, const char* objectId, QvSnmpAnswer* answer);
}

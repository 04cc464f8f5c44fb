// Keeps ACE set up for as long as the object lives.
//
// ACE for Windows leaves its setup (its object manager, and Winsock's
// WSAStartup) to the program's main, which it wraps; a DLL has no main, so
// the library sets ACE up around each use and tears it down afterwards.
// Nested sessions are counted. Elsewhere ACE sets itself up when it is
// loaded, and a session does nothing.
#pragma once

class AceSession {
public:
  AceSession();
  AceSession(const AceSession &) = delete;
  AceSession &operator=(const AceSession &) = delete;
  ~AceSession();
};

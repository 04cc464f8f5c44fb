// Keeps the records that ACE's logging makes on any thread while it lives,
// with the source file, line and error number that each one carries. The
// records still go to standard error as well, for the test's log.
#pragma once

#include <ace/Log_Msg_Backend.h>
#include <ace/Log_Priority.h>

#include <mutex>
#include <string>
#include <vector>

namespace fenmark::test {

struct CapturedLogRecord {
  unsigned long priority = 0; // an ACE_Log_Priority value, e.g. LM_ERROR
  std::string text;
  std::string file;
  int line = 0;
  int errnum = 0;
};

class AceLogCapture : public ACE_Log_Msg_Backend {
public:
  AceLogCapture();
  AceLogCapture(const AceLogCapture &) = delete;
  AceLogCapture &operator=(const AceLogCapture &) = delete;
  ~AceLogCapture() override;

  std::vector<CapturedLogRecord> Records() const;
  // The records whose text starts with prefix.
  std::vector<CapturedLogRecord> RecordsStartingWith(const std::string &prefix) const;

  int open(const ACE_TCHAR *) override { return 0; }
  int reset() override { return 0; }
  int close() override { return 0; }
  ssize_t log(ACE_Log_Record &record) override;

private:
  mutable std::mutex mutex_;
  std::vector<CapturedLogRecord> records_;
  ACE_Log_Msg_Backend *previous_ = nullptr;
};

} // namespace fenmark::test

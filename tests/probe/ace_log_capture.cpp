#include "ace_log_capture.h"

#include <ace/Log_Msg.h>
#include <ace/Log_Record.h>

namespace fenmark::test {

AceLogCapture::AceLogCapture() {
  // The backend and the flags are shared by every thread's ACE_Log_Msg, so
  // records from the prober's receiving thread arrive here too.
  previous_ = ACE_Log_Msg::msg_backend(this);
  ACE_LOG_MSG->set_flags(ACE_Log_Msg::CUSTOM);
}

AceLogCapture::~AceLogCapture() {
  ACE_LOG_MSG->clr_flags(ACE_Log_Msg::CUSTOM);
  ACE_Log_Msg::msg_backend(previous_);
}

ssize_t AceLogCapture::log(ACE_Log_Record &record) {
  // Called on the thread that logs, whose ACE_Log_Msg holds the place and
  // the error number that the logging macro set.
  ACE_Log_Msg *source = ACE_Log_Msg::instance();
  CapturedLogRecord captured;
  captured.priority = record.type();
  captured.text = record.msg_data();
  captured.file = source->file() ? source->file() : "";
  captured.line = source->linenum();
  captured.errnum = source->errnum();
  std::lock_guard<std::mutex> lock(mutex_);
  records_.push_back(captured);
  return 0;
}

std::vector<CapturedLogRecord> AceLogCapture::Records() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return records_;
}

std::vector<CapturedLogRecord>
AceLogCapture::RecordsStartingWith(const std::string &prefix) const {
  std::vector<CapturedLogRecord> matching;
  for (const CapturedLogRecord &record : Records())
    if (record.text.rfind(prefix, 0) == 0)
      matching.push_back(record);
  return matching;
}

} // namespace fenmark::test

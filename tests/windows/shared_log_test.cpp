// A host that uses ACE itself and links the same libACE.dll as the library: it
// sends ACE's log to a file of its own, and the records that the library's
// prober makes land there, not on some second copy of ACE's log.
#include <ace/Init_ACE.h>
#include <ace/Log_Msg.h>
#include <ace/Log_Msg_Backend.h>
#include <ace/Log_Record.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "fenmark_library.h"
#include "scratch_profile.h"
#include "sim_client.h"

namespace {

using fenmark::test::LoadFenmark;
using fenmark::test::SimWlan;
using fenmark::test::ScratchProfile;

// Appends every record's text to a file. The backend is process-wide in
// ACE_Log_Msg, so the prober's receiving thread writes here too.
class FileBackend : public ACE_Log_Msg_Backend {
public:
  explicit FileBackend(std::string path) : path_(std::move(path)) {}
  int open(const ACE_TCHAR *) override { return 0; }
  int reset() override { return 0; }
  int close() override { return 0; }
  ssize_t log(ACE_Log_Record &record) override {
    std::ofstream out(path_, std::ios::app | std::ios::binary);
    out << record.msg_data();
    return out ? 0 : -1;
  }

private:
  std::string path_;
};

std::string ReadFile(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(SharedAceLog, TheLibrarysRecordsReachTheHostsLogFile) {
  ACE::init();
  char directory[MAX_PATH];
  ASSERT_GT(GetTempPathA(MAX_PATH, directory), 0u);
  const std::string logFile = std::string(directory) + "fenmark-host-ace.log";
  std::remove(logFile.c_str());
  FileBackend backend(logFile);
  ACE_Log_Msg_Backend *previous = ACE_Log_Msg::msg_backend(&backend);
  ACE_LOG_MSG->set_flags(ACE_Log_Msg::CUSTOM);
  ACE_LOG_MSG->clr_flags(ACE_Log_Msg::STDERR);

  ScratchProfile profile;
  SimWlan sim;
  sim.Load({{"interfaces", nlohmann::json::array()}});
  uint32_t result = 99;
  FenmarkContext *context = LoadFenmark().start(&result);
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(result, FENMARK_NO_WIRELESS_INTERFACE);
  EXPECT_EQ(LoadFenmark().stop(context), FENMARK_NO_WIRELESS_INTERFACE);

  ACE_LOG_MSG->clr_flags(ACE_Log_Msg::CUSTOM);
  ACE_LOG_MSG->set_flags(ACE_Log_Msg::STDERR);
  ACE_Log_Msg::msg_backend(previous);
  // Every probe ends with the receive that its close ends.
  const std::string text = ReadFile(logFile);
  EXPECT_NE(text.find("Unable to receive request from broadcast peer"), std::string::npos)
      << "the host's log file holds: " << text;
  std::remove(logFile.c_str());
  ACE::fini();
}

} // namespace

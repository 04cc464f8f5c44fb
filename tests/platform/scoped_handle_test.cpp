// The one owner of handles: each valid handle is closed exactly once, by
// whoever holds it last, and an invalid one never.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "scoped_descriptor.h"
#include "scoped_handle.h"

namespace {

using fenmark::platform::ScopedDescriptor;
using fenmark::platform::ScopedHandle;

std::vector<int> g_closed;
bool g_closeSucceeds = true;

// Any negative number is "none", as for descriptors.
struct CountedTraits {
  using handle_type = int;
  static int Invalid() { return -1; }
  static bool IsValid(int handle) { return handle >= 0; }
  static bool Close(int handle) {
    g_closed.push_back(handle);
    return g_closeSucceeds;
  }
};

// Only the one sentinel is "none": 0 and negative numbers are handles.
struct SentinelTraits {
  using handle_type = int;
  static int Invalid() { return 99; }
  static bool Close(int handle) {
    g_closed.push_back(handle);
    return true;
  }
};

// A handle that is an object, as a temporary file's path is.
struct PathTraits {
  using handle_type = std::string;
  static std::string Invalid() { return {}; }
  static bool Close(const std::string &path) {
    g_closed.push_back(static_cast<int>(path.size()));
    return true;
  }
};

using Counted = ScopedHandle<CountedTraits>;

class ScopedHandleTest : public testing::Test {
protected:
  void SetUp() override {
    g_closed.clear();
    g_closeSucceeds = true;
  }
};

TEST_F(ScopedHandleTest, ClosesWhatItHoldsOnceAtTheEndOfItsScope) {
  {
    Counted held(7);
    EXPECT_TRUE(held.Valid());
    EXPECT_EQ(held.Get(), 7);
    EXPECT_TRUE(g_closed.empty());
  }
  EXPECT_EQ(g_closed, std::vector<int>{7});
}

TEST_F(ScopedHandleTest, NeverClosesAnInvalidValue) {
  {
    Counted none;
    Counted minusOne(-1);
    Counted otherNegative(-5);
    EXPECT_FALSE(none);
    EXPECT_FALSE(minusOne);
    EXPECT_FALSE(otherNegative);
    EXPECT_TRUE(none.Close()) << "closing nothing succeeds";
  }
  {
    ScopedHandle<SentinelTraits> sentinel;
    ScopedHandle<SentinelTraits> zero(0);
    ScopedHandle<SentinelTraits> negative(-1);
    EXPECT_FALSE(sentinel);
    EXPECT_TRUE(zero) << "without IsValid only the sentinel means none";
    EXPECT_TRUE(negative);
  }
  EXPECT_EQ(g_closed, (std::vector<int>{-1, 0}));
}

TEST_F(ScopedHandleTest, ReleaseHandsOverWithoutClosing) {
  int taken = -1;
  {
    Counted held(3);
    taken = held.Release();
    EXPECT_FALSE(held);
    EXPECT_EQ(held.Get(), -1);
  }
  EXPECT_EQ(taken, 3);
  EXPECT_TRUE(g_closed.empty());
}

TEST_F(ScopedHandleTest, ResetClosesTheOldAtOnceAndOwnsTheNew) {
  {
    Counted held(1);
    held.Reset(2);
    EXPECT_EQ(g_closed, std::vector<int>{1});
    EXPECT_EQ(held.Get(), 2);
    held.Reset();
    EXPECT_EQ(g_closed, (std::vector<int>{1, 2}));
    EXPECT_FALSE(held);
    held.Reset(4);
  }
  EXPECT_EQ(g_closed, (std::vector<int>{1, 2, 4}));
}

TEST_F(ScopedHandleTest, MovesLeaveOneOwner) {
  {
    Counted first(5);
    Counted second(std::move(first));
    EXPECT_FALSE(first); // NOLINT(bugprone-use-after-move): the moved-from state is the point
    EXPECT_EQ(second.Get(), 5);

    Counted third(6);
    third = std::move(second);
    EXPECT_EQ(g_closed, std::vector<int>{6}) << "the target's own handle closes at once";
    EXPECT_FALSE(second); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(third.Get(), 5);

    Counted &alias = third;
    third = std::move(alias);
    EXPECT_EQ(third.Get(), 5) << "moving onto itself keeps the handle open";
    EXPECT_EQ(g_closed, std::vector<int>{6});
  }
  EXPECT_EQ(g_closed, (std::vector<int>{6, 5}));
}

TEST_F(ScopedHandleTest, CloseReportsTheKindsResultOnce) {
  Counted held(8);
  g_closeSucceeds = false;
  EXPECT_FALSE(held.Close()) << "a failed close, as a written file reports a lost write";
  EXPECT_FALSE(held);
  g_closeSucceeds = true;
  EXPECT_TRUE(held.Close());
  EXPECT_EQ(g_closed, std::vector<int>{8});
}

TEST_F(ScopedHandleTest, HandlesThatAreObjectsMoveWithTheirOwner) {
  {
    ScopedHandle<PathTraits> path(std::string("abc"));
    ScopedHandle<PathTraits> moved(std::move(path));
    EXPECT_FALSE(path); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(moved.Get(), "abc");
  }
  EXPECT_EQ(g_closed, std::vector<int>{3});
}

bool IsOpen(int fd) { return fcntl(fd, F_GETFD) != -1 || errno != EBADF; }

TEST(ScopedDescriptor, ClosesTheDescriptorAndNothingElse) {
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  {
    ScopedDescriptor reader(ends[0]);
    ScopedDescriptor writer(ends[1]);
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(IsOpen(ends[1]));
    EXPECT_TRUE(IsOpen(ends[0]));
  }
  EXPECT_FALSE(IsOpen(ends[0]));
}

} // namespace

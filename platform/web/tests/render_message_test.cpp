// The pure parts of the render side: the wire form of process messages
// (what arrives from the other process is outside input) and tasks posted to
// the render thread from other threads.
#include <gtest/gtest.h>

#include <glib.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/web/render/process_message.h"
#include "platform/web/render/render_process.h"
#include "platform/web/render/render_thread.h"

namespace {

// Sinking leaves this helper with exactly one reference, whatever ListToVariant returned. That
// reference is dropped only after ListFromVariant has read the variant.
web::ListValue RoundTrip(const web::ListValue& list) {
  GVariant* v = g_variant_ref_sink(web::ListToVariant(list));
  web::ListValue back = web::ListFromVariant(v);
  g_variant_unref(v);
  return back;
}

TEST(ProcessMessageWire, EveryKindSurvivesTheTrip) {
  web::ListValue inner;
  inner.SetString(0, "深");
  inner.SetNull(2);  // grows with a null at 1
  web::ListValue list;
  list.SetNull(0);
  list.SetBool(1, true);
  // INT32_MIN is written as -2147483647 - 1 because 2147483648 does not fit an int literal. It
  // checks that the sign and the full range survive.
  list.SetInt(2, -2147483647 - 1);
  list.SetDouble(3, 0.1);
  list.SetString(4, "中文 and \"quotes\"");
  list.SetString(5, "");
  list.SetList(6, inner);
  web::ListValue back = RoundTrip(list);
  // Equality covers every entry, including the empty string and the nested list. The checks after
  // it pin a few entries by type.
  EXPECT_TRUE(back == list);
  ASSERT_EQ(back.GetSize(), 7u);
  EXPECT_EQ(back.GetType(0), web::ValueType::kNull);
  EXPECT_EQ(back.GetInt(2), -2147483647 - 1);
  EXPECT_EQ(back.GetString(4), "中文 and \"quotes\"");
  // The inner list keeps its size of three, with the null hole at index 1.
  EXPECT_EQ(back.GetList(6).GetSize(), 3u);
  EXPECT_EQ(back.GetList(6).GetType(1), web::ValueType::kNull);
  EXPECT_TRUE(RoundTrip(web::ListValue()) == web::ListValue());
}

TEST(ProcessMessageWire, ReadingAsAnotherTypeGivesTheDefault) {
  web::ListValue list;
  list.SetString(0, "7");
  list.SetInt(1, 7);
  // The string "7" is not parsed as an int, and an int read as a string is empty. An int does
  // widen to a double. Out-of-range index 9 reads as false and as null, and a non-list reads as an
  // empty list.
  EXPECT_EQ(list.GetInt(0), 0);
  EXPECT_EQ(list.GetString(1), "");
  EXPECT_EQ(list.GetDouble(1), 7.0) << "an int reads as a double";
  EXPECT_FALSE(list.GetBool(9));
  EXPECT_EQ(list.GetType(9), web::ValueType::kNull);
  EXPECT_EQ(list.GetList(0).GetSize(), 0u);
}

TEST(ProcessMessageWire, ForeignShapesBecomeNullNotACrash) {
  struct Case {
    const char* text;  // GVariant text form
    std::size_t size;
  };
  // Each case is GVariant text plus the list size expected. A top level that is not an array of
  // variants gives an empty list. An array of variants keeps its length and turns what it cannot
  // read into entries rather than failing; the uint64 case checks that those entries are null.
  const std::vector<Case> cases = {
      {"@as ['a', 'b']", 0},             // not a list of variants
      {"(1, 2)", 0},                     // a tuple
      {"[<uint64 5>, <byte 1>]", 2},     // unknown element types
      {"[<{'k': <1>}>, <@ms nothing>]", 2},
      {"[<[<'x'>]>, <'y'>]", 2},
  };
  for (const Case& c : cases) {
    GError* error = nullptr;
    // A null type lets the parser infer the type from the text. A parse failure stops the test and
    // shows the parser's message.
    GVariant* v = g_variant_parse(nullptr, c.text, nullptr, nullptr, &error);
    ASSERT_NE(v, nullptr) << c.text << ": " << (error ? error->message : "");
    web::ListValue list = web::ListFromVariant(v);  // the parser's reference is not floating
    g_variant_unref(v);
    EXPECT_EQ(list.GetSize(), c.size) << c.text;
    if (std::string(c.text).find("uint64") != std::string::npos) {
      EXPECT_EQ(list.GetType(0), web::ValueType::kNull);
      EXPECT_EQ(list.GetType(1), web::ValueType::kNull);
    }
  }
  // A null variant gives an empty list.
  EXPECT_EQ(web::ListFromVariant(nullptr).GetSize(), 0u);
}

TEST(ProcessMessageWire, TooDeepListsAreCutOff) {
  web::ListValue list;
  // Each pass wraps the list at index 0 of a fresh outer list, kMaxListDepth + 5 times, so the
  // chain ends five levels deeper than the limit.
  for (int i = 0; i < web::kMaxListDepth + 5; ++i) {
    web::ListValue outer;
    outer.SetList(0, list);
    list = outer;
  }
  web::ListValue back = RoundTrip(list);
  int depth = 0;
  // Walks down index 0 while it holds a list. The count comes out at kMaxListDepth, so only the
  // five extra levels were dropped on the way through the variant.
  while (back.GetType(0) == web::ValueType::kList) {
    back = back.GetList(0);
    ++depth;
  }
  EXPECT_EQ(depth, web::kMaxListDepth) << "nested lists below the top one";
}

TEST(RenderInitData, ReadsItsOwnFormOnly) {
  // All three fields, non-ASCII text included, must survive the round trip.
  web::RenderInitData data{"a=1 projname=项目", "/opt/程序", "zh-cn,zh;q=0.8"};
  GVariant* v = g_variant_ref_sink(web::RenderInitDataToVariant(data));
  web::RenderInitData back;
  ASSERT_TRUE(web::RenderInitDataFromVariant(v, back));
  EXPECT_EQ(back.commandText, data.commandText);
  EXPECT_EQ(back.programFolder, data.programFolder);
  EXPECT_EQ(back.acceptLanguage, data.acceptLanguage);
  g_variant_unref(v);

  // The older two-text form is another form: a web process never takes
  // half its data.
  for (GVariant* other : {g_variant_new("(si)", "x", 1), g_variant_new("(ss)", "a", "b")}) {
    // g_variant_new gives a floating reference; sinking it lets the unref below free it.
    g_variant_ref_sink(other);
    web::RenderInitData untouched{"keep", "me", "en"};
    // A rejected variant returns false and leaves every field of the target as it was.
    EXPECT_FALSE(web::RenderInitDataFromVariant(other, untouched));
    EXPECT_EQ(untouched.commandText, "keep");
    EXPECT_EQ(untouched.acceptLanguage, "en");
    g_variant_unref(other);
  }
  web::RenderInitData untouched{"keep", "me", "en"};
  // A null variant is rejected the same way.
  EXPECT_FALSE(web::RenderInitDataFromVariant(nullptr, untouched));
}

TEST(RenderThread, TasksFromWorkersRunOnTheRenderThreadInOrder) {
  // No render thread yet: nothing is queued.
  EXPECT_FALSE(web::PostTask(web::ThreadId::kRenderer, [] {}));
  EXPECT_FALSE(web::CurrentlyOn(web::ThreadId::kRenderer));

  // Marks the calling thread as the render thread. From here on, tasks posted from any thread run
  // when this thread iterates the default GLib main context.
  web::SetRenderThread();
  EXPECT_TRUE(web::CurrentlyOn(web::ThreadId::kRenderer));
  constexpr int kWorkers = 4;
  constexpr int kTasks = 200;
  // seen and ran are plain, unlocked data. They are written only inside tasks, which the test
  // requires to run on this thread, and wrongThread counts any task that does not.
  std::vector<std::vector<int>> seen(kWorkers);
  std::atomic<int> offThread{0};
  std::atomic<int> wrongThread{0};
  int ran = 0;
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      // Each worker confirms it is not the render thread, so offThread must end at kWorkers.
      if (!web::CurrentlyOn(web::ThreadId::kRenderer)) ++offThread;
      for (int i = 0; i < kTasks; ++i) {
        web::PostTask(web::ThreadId::kRenderer, [&, w, i] {
          if (!web::CurrentlyOn(web::ThreadId::kRenderer)) ++wrongThread;
          seen[w].push_back(i);
          ++ran;
        });
      }
    });
  }
  // Joining first means all kWorkers * kTasks = 800 tasks are posted before the loop runs any of
  // them. Iteration then continues until every task has run.
  for (std::thread& t : workers) t.join();
  while (ran < kWorkers * kTasks) g_main_context_iteration(nullptr, TRUE);
  EXPECT_EQ(offThread.load(), kWorkers);
  EXPECT_EQ(wrongThread.load(), 0);
  // Tasks of different workers may interleave, but each worker's own 200 tasks must run in the
  // order they were posted.
  for (const auto& order : seen) {
    ASSERT_EQ(order.size(), static_cast<std::size_t>(kTasks));
    for (int i = 0; i < kTasks; ++i) EXPECT_EQ(order[i], i);
  }

  // A task posted on the render thread waits for the next iteration.
  bool later = false;
  // Posting from the render thread itself queues the task instead of running it inline, so later
  // is still false right after.
  web::PostTask(web::ThreadId::kRenderer, [&] { later = true; });
  EXPECT_FALSE(later);
  while (!later) g_main_context_iteration(nullptr, TRUE);
  // A null task is refused.
  EXPECT_FALSE(web::PostTask(web::ThreadId::kRenderer, nullptr));
}

}  // namespace

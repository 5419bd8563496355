// The null back end's record: bounded, oldest first, with a source's changes folded
// into one record even once older records have gone from the front.
#include "platform/audio/null_audio.h"

#include <gtest/gtest.h>

namespace velmar {
namespace {

Voice voiceOf(std::uint32_t n, float volume = 1) {
    Voice v;
    v.source = ObjectId{n, 1};
    v.path = "Car/Source" + std::to_string(n);
    v.clip = "hum";
    v.volume = volume;
    return v;
}

TEST(NullAudio, KeepsOnlyTheLatestRecordsAndFoldsChangesPastTheLimit) {
    NullAudio null;
    null.started(voiceOf(1), 0);
    null.changed(voiceOf(1, 0.5f), 0.1);
    // Far more sources come and go than the record keeps, as over many restarts.
    const std::uint32_t sources = 3 * NullAudio::kRecordLimit;
    for (std::uint32_t n = 2; n < sources; ++n) {
        null.started(voiceOf(n), n);
        null.stopped(voiceOf(n), n + 0.5);
    }
    ASSERT_EQ(null.records().size(), NullAudio::kRecordLimit);
    EXPECT_EQ(null.records().back().event, NullAudio::Event::Stop);
    EXPECT_EQ(null.records().back().source, (ObjectId{sources - 1, 1}));
    EXPECT_EQ(null.records().front().source, (ObjectId{sources - NullAudio::kRecordLimit / 2, 1}));

    // Source 1's change record went off the front: its next changes start a new record,
    // then fold into it.
    null.changed(voiceOf(1, 0.25f), 1e6);
    null.changed(voiceOf(1, 0.125f), 1e6 + 1);
    ASSERT_EQ(null.records().size(), NullAudio::kRecordLimit);
    EXPECT_EQ(null.records().back().event, NullAudio::Event::Change);
    EXPECT_FLOAT_EQ(null.records().back().volume, 0.125f);
    EXPECT_EQ(null.records()[NullAudio::kRecordLimit - 2].event, NullAudio::Event::Stop);
    ASSERT_EQ(null.playing().size(), 1u);
    EXPECT_FLOAT_EQ(null.playing()[0].volume, 0.125f);

    null.clearRecords();
    null.changed(voiceOf(1, 1), 2e6);
    null.changed(voiceOf(1, 0.75f), 2e6 + 1);
    ASSERT_EQ(null.records().size(), 1u);
    EXPECT_FLOAT_EQ(null.records()[0].volume, 0.75f);
}

}  // namespace
}  // namespace velmar

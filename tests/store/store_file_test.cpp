/*
 * Checks the text format of the settings store from both sides: `encodeStore` must write one exact
 * byte sequence for a set of values, and `decodeStore` must load it back or refuse a bad file with
 * a reason and no values. Round-trip tests go from values to bytes, back to values and to bytes
 * again, so a loaded file must re-encode to itself. Rejection tests damage an encoded file or
 * build one by hand, through `sealed` when the fault has to get past the checksum.
 */
#include "platform/store/store_file.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <random>
#include <string>

namespace velmar {
namespace {

// A file with the given entry lines (each ending in '\n') and a correct end line, so
// that a test reaches the check it is about instead of failing on the checksum.
std::string sealed(std::string_view body, std::size_t count) {
    std::string file = "velmar-store 1\n";
    file += body;
    char crc[16];
    // The checksum covers the header and the entries, not the end line. `count` is taken as given,
    // so a test can pass a wrong one: `sealed("A=1\n", 2)` has a valid checksum and fails on its
    // count alone.
    std::snprintf(crc, sizeof crc, "%08x", storeCrc32(file));
    file += "end " + std::to_string(count) + " " + crc + "\n";
    return file;
}

TEST(StoreFile, Crc32MatchesTheStandardCheckValue) {
    EXPECT_EQ(storeCrc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(storeCrc32(""), 0u);
}

TEST(StoreFile, EncodesTheDocumentedLayout) {
    StoreValues values{{"TotalEarning", 1200}, {"2Color5", 3}, {"3UnlockCar", -1}};
    // Entries come out in byte order of their keys, '2' before '3' before 'T', whatever order the
    // initializer lists them in.
    std::string body = "velmar-store 1\n2Color5=3\n3UnlockCar=-1\nTotalEarning=1200\n";
    char crc[16];
    std::snprintf(crc, sizeof crc, "%08x", storeCrc32(body));
    EXPECT_EQ(encodeStore(values), body + "end 3 " + crc + "\n");
}

TEST(StoreFile, EmptyStoreRoundTrips) {
    std::string file = encodeStore({});
    auto result = decodeStore(file);
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(result.values.empty());
}

TEST(StoreFile, RoundTripsExtremeValuesAndKeys) {
    StoreValues values{{"Min", INT_MIN},
                       {"Max", INT_MAX},
                       {"Zero", 0},
                       {"TotalLvlUnlock1", 7},
                       {std::string(kStoreMaxKeyBytes, 'k'), 42},
                       {"!#$%&'()*+,-./:;<>?@[\\]^_`{|}~", 5}};
    std::string file = encodeStore(values);
    auto result = decodeStore(file);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.values, values);
    EXPECT_EQ(encodeStore(result.values), file);
}

TEST(StoreFile, RandomStoresRoundTripByteForByte) {
    std::mt19937 rng(1234);
    for (int round = 0; round < 200; ++round) {
        StoreValues values;
        int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) {
            std::string key;
            int len = 1 + static_cast<int>(rng() % 20);
            for (int j = 0; j < len; ++j) {
                char c;
                do {
                    // Gives 0x21 to 0x7e, printable ASCII without the space; '=' is drawn again
                    // because it separates key from value.
                    c = static_cast<char>(0x21 + rng() % 94);
                } while (c == '=');
                key += c;
            }
            values[key] = static_cast<int>(rng());
        }
        std::string file = encodeStore(values);
        auto result = decodeStore(file);
        ASSERT_TRUE(result) << result.error;
        EXPECT_EQ(result.values, values);
        EXPECT_EQ(encodeStore(result.values), file);
    }
}

TEST(StoreFile, EncodeSkipsInvalidKeys) {
    StoreValues values{{"good", 1}, {"bad key", 2}, {"", 3}, {"a=b", 4}};
    auto result = decodeStore(encodeStore(values));
    // The end line must count 1 entry, not the 4 passed in; counting the skipped keys would make
    // this load fail.
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.values, (StoreValues{{"good", 1}}));
}

TEST(StoreFile, KeyRules) {
    EXPECT_TRUE(isValidStoreKey("TotalEarning"));
    EXPECT_TRUE(isValidStoreKey("2Color5"));
    EXPECT_TRUE(isValidStoreKey("3UnlockCar"));
    EXPECT_TRUE(isValidStoreKey("TotalLvlUnlock1"));
    EXPECT_TRUE(isValidStoreKey("a.b-c_d:e/f"));
    EXPECT_TRUE(isValidStoreKey(std::string(kStoreMaxKeyBytes, 'x')));

    struct Bad {
        std::string key;
        std::string problem;
    };
    // Positions in the messages are 1-based: the space in "two words" has index 3 and is reported
    // as byte 4. The NUL case passes its length, since the plain literal would end at the NUL and
    // leave the valid key "nul".
    const Bad bad[] = {
        {"", "key is empty"},
        {std::string(kStoreMaxKeyBytes + 1, 'x'), "over the cap of 256"},
        {"a=b", "'=' at byte 2"},
        {"two words", "space at byte 4"},
        {"tab\there", "control character at byte 4"},
        {"line\n", "control character at byte 5"},
        {std::string("nul\0", 4), "control character at byte 4"},
        {"del\x7f", "control character at byte 4"},
        {"caf\xc3\xa9", "non-ASCII byte at byte 4"},
    };
    for (const auto& b : bad) {
        EXPECT_FALSE(isValidStoreKey(b.key)) << b.key;
        EXPECT_NE(storeKeyProblem(b.key).find(b.problem), std::string::npos)
            << storeKeyProblem(b.key);
    }
    EXPECT_EQ(storeKeyProblem("fine"), "");
}

struct Rejected {
    const char* name;
    std::string bytes;
    std::string error;  // a part of the error message
};

TEST(StoreFile, RejectsDamagedFilesWithAClearReason) {
    const std::string good = encodeStore({{"Coins", 10}, {"Level", 3}});
    std::string flipped = good;
    // Turns "Coins=10" into "Coins=00" ('1' is 0x31, '0' is 0x30). The expected error is the
    // checksum, not the value, so the checksum has to be tested before entries are parsed.
    flipped[good.find("10")] ^= 0x01;
    std::string future = good;
    // The checksum no longer matches either, yet the version error is expected: the version must
    // be looked at first.
    future[13] = '2';  // "velmar-store 2"

    // In the crlf case the '\r' belongs to the value, "5\r", which is no integer. A number has one
    // spelling, so "+5", "05" and "-0" fail; otherwise a loaded file could differ from its
    // re-encoding.
    const Rejected cases[] = {
        {"empty", "", "empty"},
        {"not a store", "hello world\n", "not a Velmar settings store"},
        {"truncated header", "velmar-st", "truncated inside its first line"},
        {"header only", "velmar-store 1\n", "end line is missing"},
        {"future version", future, "unsupported format version \"2\""},
        {"no final newline", good.substr(0, good.size() - 1), "does not end with a newline"},
        {"cut after an entry", good.substr(0, good.find("Level")), "last line is not the end line"},
        {"flipped byte", flipped, "checksum mismatch"},
        {"bad end line", "velmar-store 1\nCoins=1\nend x y\n", "end line is damaged"},
        {"uppercase crc", "velmar-store 1\nend 0 0000000A\n", "end line is damaged"},
        {"garbage after end", good + "junk\n", "last line is not the end line"},
        {"entry without =", sealed("Coins\n", 1), "line 2: entry has no '='"},
        {"empty line", sealed("\n", 1), "line 2: entry has no '='"},
        {"empty key", sealed("=5\n", 1), "line 2: key is empty"},
        {"space in key", sealed("My Coins=5\n", 1), "line 2: key contains a space"},
        {"crlf", sealed("Coins=5\r\n", 1), "line 2: value"},
        {"not a number", sealed("Coins=lots\n", 1), "line 2: value \"lots\""},
        {"plus sign", sealed("Coins=+5\n", 1), "not a 32-bit integer"},
        {"leading zero", sealed("Coins=05\n", 1), "not a 32-bit integer"},
        {"minus zero", sealed("Coins=-0\n", 1), "not a 32-bit integer"},
        {"empty value", sealed("Coins=\n", 1), "not a 32-bit integer"},
        {"too large", sealed("Coins=2147483648\n", 1), "not a 32-bit integer"},
        {"too small", sealed("Coins=-2147483649\n", 1), "not a 32-bit integer"},
        {"duplicate", sealed("A=1\nA=2\n", 2), "line 3: key \"A\" appears twice"},
        {"out of order", sealed("B=1\nA=2\n", 2), "line 3: keys are out of order"},
        {"wrong count", sealed("A=1\n", 2), "end line says 2 entries, the file has 1"},
    };
    for (const auto& c : cases) {
        auto result = decodeStore(c.bytes);
        EXPECT_FALSE(result) << c.name;
        // Entries read before the error must not leak out: in the "duplicate" case A=1 is good,
        // yet the result holds nothing.
        EXPECT_TRUE(result.values.empty()) << c.name;
        EXPECT_NE(result.error.find(c.error), std::string::npos)
            << c.name << ": got \"" << result.error << "\"";
        EXPECT_EQ(result.error.find('\n'), std::string::npos) << c.name;
    }
}

TEST(StoreFile, EnforcesTheCaps) {
    // File size: checked before anything else.
    std::string huge(kStoreMaxFileBytes + 1, 'x');
    auto result = decodeStore(huge);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("over the cap of 4194304 bytes"), std::string::npos)
        << result.error;

    // A huge line with a correct checksum.
    result = decodeStore(sealed(std::string(100000, 'k') + "=1\n", 1));
    EXPECT_FALSE(result);
    // 100000 key bytes and "=1" make 100002, so the newline is not counted. The key is over its
    // own cap too, so the line length must be checked first.
    EXPECT_NE(result.error.find("line 2: line is 100002 bytes long"), std::string::npos)
        << result.error;

    // A key one byte over its cap.
    result = decodeStore(sealed(std::string(kStoreMaxKeyBytes + 1, 'k') + "=1\n", 1));
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("over the cap of 256"), std::string::npos) << result.error;

    // Entry count: kStoreMaxEntries load, one more does not.
    std::string body;
    char key[32];
    for (std::size_t i = 0; i <= kStoreMaxEntries; ++i) {
        // Zero padding makes numeric order match byte order; unpadded, "K10" would sort before
        // "K2" and the file would fail as out of order.
        std::snprintf(key, sizeof key, "K%06zu=1\n", i);
        body += key;
    }
    std::string atCap = body.substr(0, body.size() - 10);  // each line is 10 bytes
    result = decodeStore(sealed(atCap, kStoreMaxEntries));
    EXPECT_TRUE(result) << result.error;
    EXPECT_EQ(result.values.size(), kStoreMaxEntries);
    result = decodeStore(sealed(body, kStoreMaxEntries + 1));
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("more than 10000 entries"), std::string::npos) << result.error;
}

TEST(StoreFile, AFullStoreOfLongestKeysFitsTheFileCap) {
    StoreValues values;
    for (std::size_t i = 0; i < kStoreMaxEntries; ++i) {
        std::string key(kStoreMaxKeyBytes, 'k');
        std::string n = std::to_string(i);
        // Overwrites the tail, so the length stays at the cap: 42 gives 254 'k's and then "42".
        key.replace(key.size() - n.size(), n.size(), n);
        values[key] = INT_MIN;
    }
    std::string file = encodeStore(values);
    // An entry takes 256 key bytes, '=', 11 for "-2147483648" and a newline, 269 in all; 10000 of
    // them make 2690000, which leaves room for the header and end line.
    EXPECT_LE(file.size(), kStoreMaxFileBytes);
    auto result = decodeStore(file);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.values.size(), kStoreMaxEntries);
}

TEST(StoreFile, SurvivesEveryTruncationAndEveryFlippedByte) {
    const std::string good = encodeStore({{"Coins", 10}, {"Level", 3}, {"3UnlockCar", 1}});
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(decodeStore(good.substr(0, n))) << "truncated at " << n;
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        // This reaches the end line too: flipping bit 5 turns a hex 'a' into 'A', so uppercase
        // checksum digits must be refused.
        for (int bit = 0; bit < 8; ++bit) {
            std::string damaged = good;
            damaged[i] = static_cast<char>(damaged[i] ^ (1 << bit));
            EXPECT_FALSE(decodeStore(damaged)) << "byte " << i << " bit " << bit;
        }
    }
}

TEST(StoreFile, RandomBytesNeverCrash) {
    std::mt19937 rng(99);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes(rng() % 300, '\0');
        for (char& c : bytes) c = static_cast<char>(rng());
        if (round % 2 == 0) bytes = "velmar-store 1\n" + bytes;
        auto result = decodeStore(bytes);
        if (result) {
            // Random input may load only if it is exactly what the encoder would write.
            EXPECT_EQ(encodeStore(result.values), bytes);
        }
    }
}

TEST(StoreFile, PrintableForLogEscapes) {
    EXPECT_EQ(printableForLog("abc"), "abc");
    // The explicit length 6 keeps the bytes after the NUL in the input.
    EXPECT_EQ(printableForLog(std::string("a\0\n\"\\\xff", 6)), "a\\x00\\x0a\\\"\\\\\\xff");
    EXPECT_EQ(printableForLog("abcdef", 3), "abc...");
}

}  // namespace
}  // namespace velmar

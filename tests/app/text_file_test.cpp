// The one reader of whole files: only regular files within the cap, and nothing at a
// name can make it block (a FIFO) or read without end (a device).
#include "platform/app/text_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace velmar {
namespace {

namespace fs = std::filesystem;

class TextFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("velmar-text-file-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

TEST_F(TextFile, ReadsOnlyRegularFilesWithinTheCap) {
    std::ofstream(dir_ / "table.json") << "{\"levels\": []}";
    ASSERT_EQ(::mkfifo((dir_ / "fifo.json").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.json");
    fs::create_symlink(dir_ / "table.json", dir_ / "link.json");
    // 64 MiB and one byte, sparse: no disk spent on it.
    int fd = ::open((dir_ / "huge.json").c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kMaxContentFileBytes) + 1), 0);
    ::close(fd);

    struct Case {
        fs::path file;
        FileReadStatus status;
        std::string reason;
    };
    const Case cases[] = {
        {dir_ / "table.json", FileReadStatus::Ok, ""},
        {dir_ / "link.json", FileReadStatus::Ok, ""},  // links are followed
        {dir_ / "none.json", FileReadStatus::Missing, "No such file or directory"},
        {dir_ / "fifo.json", FileReadStatus::NotRegular, "not a regular file but a FIFO"},
        {dir_ / "folder.json", FileReadStatus::NotRegular, "not a regular file but a directory"},
        {"/dev/zero", FileReadStatus::NotRegular, "not a regular file but a device"},
        {dir_ / "huge.json", FileReadStatus::TooBig,
         "larger than the cap of 64 MiB: it has 67108865 bytes"},
    };
    for (const Case& c : cases) {
        FileRead r = readRegularFile(c.file);
        EXPECT_EQ(r.status, c.status) << c.file;
        EXPECT_EQ(r.reason, c.reason) << c.file;
        if (c.status == FileReadStatus::Ok) {
            EXPECT_EQ(r.bytes, "{\"levels\": []}");
        }
    }
    FileRead capped = readRegularFile(dir_ / "table.json", 5);
    EXPECT_EQ(capped.status, FileReadStatus::TooBig);
    EXPECT_EQ(capped.reason, "larger than the cap of 5 bytes: it has 14 bytes");
    EXPECT_TRUE(capped.bytes.empty());
}

}  // namespace
}  // namespace velmar

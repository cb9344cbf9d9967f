/*
 * Checks storage, its directory lock and the integer settings built on it against real files in a
 * temporary directory. A test puts files there through lh::Storage or directly with the helpers,
 * then compares both the returned results and what is left on disk. Where file permissions matter,
 * the work runs in an unprivileged child that reports back as text, since root is not held back by
 * mode bits. Settings tests also count captured log lines, so the capture has to exist before the
 * store that may log.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include "FileSizeLimit.h"
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/storage/CacheDir.h"
#include "platform/storage/SettingsStore.h"
#include "platform/storage/Storage.h"
#include "TempDir.h"
#include "Unprivileged.h"

namespace fs = std::filesystem;

namespace {

using lh::test::TempDir;

// Goes past Storage, so the comparison is with the bytes really on disk. A file that cannot be
// opened gives an empty string and no error.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Puts content in place without Storage having a say, replacing what was there. The directory must
// already exist, and the stream closes on return, so the bytes can be read back at once.
void writeFile(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sorted because directory_iterator promises no order. Subdirectories and links are listed too, so
// comparing with an exact list also catches stray temporary files.
std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class StorageTest : public ::testing::Test {
protected:
    // GoogleTest builds the fixture anew for each test, so no files carry over. As a member it
    // outlives the Storage objects local to a test body.
    TempDir tmp;
};

TEST_F(StorageTest, ConstructorCreatesMissingDirectoryWithParents) {
    const fs::path dir = tmp.path() / "a" / "b" / "data";
    lh::Storage storage(dir.string());
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(storage.dir(), dir.string());
    EXPECT_EQ(storage.pathOf("save.txt"), (dir / "save.txt").string());
}

TEST_F(StorageTest, AtomicWriteReplacesContentBytesAsTheyAre) {
    lh::Storage storage(tmp.path().string());
    std::string error;
    // These 37 bytes are replaced by 6 below, so a write that failed to cut the old content would
    // leave a visible tail.
    ASSERT_TRUE(storage.writeAtomic("save.txt", "first version, longer than the second", &error)) << error;
    // NUL, CR LF and high bytes must come back unchanged.
    const std::string second("x\0y\r\n\xff", 6);
    // The length 6 counts x, NUL, y, CR, LF and 0xff. Built without it, the string would stop at
    // the NUL and hold one byte.
    ASSERT_TRUE(storage.writeAtomic("save.txt", second, &error)) << error;

    EXPECT_EQ(readFile(tmp.path() / "save.txt"), second);
    ASSERT_TRUE(storage.readText("save.txt").has_value());
    EXPECT_EQ(*storage.readText("save.txt"), second);
    EXPECT_TRUE(storage.exists("save.txt"));
    // No temporary file stays behind.
    EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"save.txt"});

    // The result is compared as an optional, so a read that finds nothing fails the check and is
    // not dereferenced.
    ASSERT_TRUE(storage.writeAtomic("save.txt", "", &error)) << error;
    EXPECT_EQ(storage.readText("save.txt"), std::optional<std::string>(""));
}

TEST_F(StorageTest, LeftoversOfAnInterruptedWriteAreCleared) {
    lh::Storage storage(tmp.path().string());
    ASSERT_TRUE(storage.writeAtomic("save.txt", "whole"));
    // What a kill between writing and renaming leaves; other files are not touched.
    std::ofstream(tmp.path() / "save.txt.tmp-123-4") << "half";
    std::ofstream(tmp.path() / "save.txt.tmp-77-0") << "half";
    std::ofstream(tmp.path() / "settings.json.tmp-1-1") << "other";
    // The count covers the two leftovers that begin with the given name. Leftovers of
    // settings.json stay, as they belong to another file's writes.
    EXPECT_EQ(storage.removeStaleTemporaries("save.txt"), 2);
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"save.txt", "settings.json.tmp-1-1"}));
    EXPECT_EQ(*storage.readText("save.txt"), "whole");
}

TEST_F(StorageTest, MissingFileReadsAsNothing) {
    lh::Storage storage(tmp.path().string());
    std::string error;
    EXPECT_FALSE(storage.exists("save.txt"));
    EXPECT_FALSE(storage.readText("save.txt", &error).has_value());
    // strerror supplies the system's own wording, so the test asks for the reason and not for a
    // fixed sentence.
    EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
}

TEST_F(StorageTest, RenameAndRemoveKeepADamagedFileAside) {
    lh::Storage storage(tmp.path().string());
    ASSERT_TRUE(storage.writeAtomic("save.txt", "damaged"));
    // The target of the rename exists already, so the rename below has to replace it and the older
    // content is lost.
    ASSERT_TRUE(storage.writeAtomic("save.bad", "older damage"));

    EXPECT_TRUE(storage.rename("save.txt", "save.bad"));
    EXPECT_FALSE(storage.exists("save.txt"));
    EXPECT_EQ(storage.readText("save.bad"), std::optional<std::string>("damaged"));

    std::string error;
    // The first rename took save.txt away, so this one has no source and must fail with a reason.
    EXPECT_FALSE(storage.rename("save.txt", "other", &error));
    EXPECT_FALSE(error.empty());

    EXPECT_TRUE(storage.remove("save.bad"));
    EXPECT_FALSE(storage.exists("save.bad"));
    // The message of the failed rename is still in here. Without clearing it, the check below
    // would pass even if remove gave no reason.
    error.clear();
    EXPECT_FALSE(storage.remove("save.bad", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(entries(tmp.path()).empty());
}

// Names that would reach outside the data directory are refused by every operation, and nothing
// is created anywhere.
TEST_F(StorageTest, NamesThatCouldEscapeAreRefused) {
    // The data directory sits one level down, so that a name with ".." would land inside the
    // scratch directory, where the listings at the end can see it.
    const fs::path dataDir = tmp.path() / "data";
    lh::Storage storage(dataDir.string());
    writeFile(tmp.path() / "outside.txt", "outside");
    writeFile(dataDir / "inside.txt", "inside");

    // Explicit lengths keep the NULs in: 10 + 1 + 15 = 26 and 10 + 1 + 1 = 12. Refusal goes by
    // form, not by destination: a/../inside.txt would lead back to an allowed file, and ..hidden
    // has no separator at all.
    const std::vector<std::string> refused = {
        "", ".", "..", "../outside.txt", "sub/file", "/etc/passwd", "a/../inside.txt", "..hidden",
        std::string("inside.txt\0/../outside.txt", 26),
        std::string("inside.txt\0x", 12),  // would alias inside.txt once passed to the system
    };
    for (const std::string& name : refused) {
        SCOPED_TRACE("name '" + name + "'");
        std::string error;
        EXPECT_FALSE(storage.writeAtomic(name, "overwritten", &error));
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
        error.clear();
        EXPECT_FALSE(storage.readText(name, &error).has_value());
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(storage.exists(name));
        EXPECT_TRUE(storage.pathOf(name).empty());
        // The name is tried as source and then as target. The other name is acceptable each time,
        // so a refusal can come only from the one under test.
        EXPECT_FALSE(storage.rename(name, "moved.txt"));
        EXPECT_FALSE(storage.rename("inside.txt", name));
        EXPECT_FALSE(storage.remove(name));
    }
    EXPECT_EQ(readFile(tmp.path() / "outside.txt"), "outside");
    EXPECT_EQ(readFile(dataDir / "inside.txt"), "inside");
    EXPECT_EQ(entries(tmp.path()), (std::vector<std::string>{"data", "outside.txt"}));
    EXPECT_EQ(entries(dataDir), std::vector<std::string>{"inside.txt"});
}

// Every failed write must leave the old file whole, remove its temporary file and say why.
void expectFailedWriteKeepsOldFile(lh::Storage& storage, const fs::path& dir, const std::string& old,
                                   const char* expectedReason) {
    std::string error;
    // The new content is 64 KiB of one letter, far longer than the old save, so even a partly
    // overwritten file would differ from it.
    EXPECT_FALSE(storage.writeAtomic("save.txt", std::string(64 * 1024, 'n'), &error));
    EXPECT_NE(error.find(expectedReason), std::string::npos) << error;
    EXPECT_NE(error.find("save.txt"), std::string::npos) << error;
    EXPECT_EQ(readFile(dir / "save.txt"), old);
    for (const std::string& name : entries(dir)) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(StorageTest, FailedWriteInReadOnlyDirectoryKeepsOldFile) {
    lh::Storage storage(tmp.path().string());
    const std::string old = "the old save, whole";
    ASSERT_TRUE(storage.writeAtomic("save.txt", old));
    // Creating or renaming an entry needs write permission on the directory, so mode 0555 stops
    // the temporary file as well as the replacement.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0555), 0);
    // The child returns the reason as text and the checks run here in the parent. A write that
    // succeeds returns a sentence holding neither expected text, so the checks fail and print it.
    const std::string error = lh::test::inUnprivilegedChild([&]() -> std::string {
        std::string why;
        return storage.writeAtomic("save.txt", std::string(64 * 1024, 'n'), &why) ? "the write went through" : why;
    });
    EXPECT_NE(error.find(std::strerror(EACCES)), std::string::npos) << error;
    EXPECT_NE(error.find("save.txt"), std::string::npos) << error;
    EXPECT_EQ(readFile(tmp.path() / "save.txt"), old);
    for (const std::string& name : entries(tmp.path())) EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
}

TEST_F(StorageTest, ReadsRefuseWhatIsNoSaveFileWithoutWaitingOrFillingMemory) {
    // Each case puts something in the place of "save.txt"; the read must come back at once with
    // nothing and say why, never block on a pipe or read a device without end.
    lh::Storage storage(tmp.path().string());
    const fs::path file = tmp.path() / "save.txt";
    // The bound is inclusive: with maxBytes at 100, a file of 101 bytes is TooLarge and one of 100
    // is read.
    const struct Case {
        const char* what;
        // Runs once the path has been cleared, and puts the object of this case there.
        std::function<void()> make;
        size_t maxBytes;
        lh::ReadFault fault;
        const char* says;
    } cases[] = {
        {"missing", [] {}, 100, lh::ReadFault::Missing, "No such file"},
        {"a pipe", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, 100, lh::ReadFault::NotAFile,
         "not a regular file"},
        {"a device behind a link", [&] { fs::create_symlink("/dev/zero", file); }, 100, lh::ReadFault::NotAFile,
         "not a regular file"},
        {"a directory", [&] { fs::create_directory(file); }, 100, lh::ReadFault::NotAFile, "not a regular file"},
        {"one byte over the bound", [&] { std::ofstream(file) << std::string(101, 'x'); }, 100,
         lh::ReadFault::TooLarge, "larger than 100 bytes"},
        {"at the bound", [&] { std::ofstream(file) << std::string(100, 'x'); }, 100, lh::ReadFault::None, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the case before left, whether file, pipe or directory. For the symbolic link
        // it removes the link and not the device behind it.
        fs::remove_all(file);
        c.make();
        std::string error;
        // Starts at a value no case expects, so a read that forgets to set the fault is caught,
        // the successful read included.
        lh::ReadFault fault = lh::ReadFault::BadName;
        auto bytes = storage.readText("save.txt", &error, &fault, c.maxBytes);
        EXPECT_EQ(fault, c.fault);
        EXPECT_EQ(bytes.has_value(), c.fault == lh::ReadFault::None);
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        if (c.fault != lh::ReadFault::None) {
            EXPECT_NE(error.find("save.txt"), std::string::npos) << error;
        }
    }
}

TEST_F(StorageTest, AFileThatCannotBeReadIsToldApartFromAMissingOne) {
    lh::Storage storage(tmp.path().string());
    ASSERT_TRUE(storage.writeAtomic("save.txt", "the player's record"));
    // The child must be able to pass through the directory. Otherwise the refusal could come from
    // there and say nothing about the file's own mode.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((tmp.path() / "save.txt").c_str(), 0000), 0);
    const std::string result = lh::test::inUnprivilegedChild([&]() -> std::string {
        std::string why;
        // Starts at None, so a failed read that leaves the fault unset is reported as another
        // fault.
        lh::ReadFault fault = lh::ReadFault::None;
        if (storage.readText("save.txt", &why, &fault)) return "it was read";
        return fault == lh::ReadFault::Unreadable ? why : "another fault: " + why;
    });
    EXPECT_NE(result.find(std::strerror(EACCES)), std::string::npos) << result;
}

TEST_F(StorageTest, OnlyASystemThatSaysThereIsNoFileMeansThereIsNone) {
    lh::Storage storage(tmp.path().string());
    ASSERT_TRUE(storage.writeAtomic("real", "the player's record"));
    // Links past the system's limit (40) to a real file: every look fails, and not with "no
    // such file".
    std::string next = "real";
    // link0 points to real, link1 to link0, and so on up to link40. Opening link40 therefore
    // follows 41 links, one more than the limit.
    for (int i = 0; i < 41; ++i) {
        const std::string link = "link" + std::to_string(i);
        fs::create_symlink(next, tmp.path() / link);
        next = link;
    }
    // A link to itself can never be resolved, so it fails like the long chain. The dangling link
    // below does resolve, to a name that is not there, and so counts as missing.
    fs::create_symlink("loop", tmp.path() / "loop");
    fs::create_symlink("nowhere", tmp.path() / "dangling");
    const struct {
        const char* name;
        bool exists;
        lh::ReadFault fault;
    } cases[] = {
        {"real", true, lh::ReadFault::None},
        {"link40", true, lh::ReadFault::Unreadable},
        {"loop", true, lh::ReadFault::Unreadable},
        {"dangling", false, lh::ReadFault::Missing},
        {"none", false, lh::ReadFault::Missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // exists answers true when the look fails for a reason other than absence. A caller that
        // starts afresh when there is no file would otherwise treat an unreachable record as none.
        EXPECT_EQ(storage.exists(c.name), c.exists);
        lh::ReadFault fault = lh::ReadFault::BadName;
        std::string why;
        // The content is of no interest here, only the fault that the read reports.
        storage.readText(c.name, &why, &fault);
        EXPECT_EQ(fault, c.fault) << why;
    }
}

TEST_F(StorageTest, ADirectoryThatCannotBeMadeIsNamedForWhatItIs) {
    writeFile(tmp.path() / "file", "x");
    // A path below a plain file cannot be created by any user, root included, so this needs no
    // change of permissions.
    const std::string under = (tmp.path() / "file" / "sub").string();
    lh::LogCapture log;
    lh::Storage data(under);
    lh::CacheDir cache(under);
    // Both constructors return normally on such a path. The cache's constructor and this read
    // together may log one line, since exactly two are expected with the one from Storage.
    EXPECT_FALSE(cache.read("sound", "key", 10));
    ASSERT_EQ(log.lines().size(), 2u);
    // rfind with position 0 looks at the start only, so this asks whether the line begins with the
    // text.
    EXPECT_EQ(log.lines()[0].rfind("storage: cannot create data directory '" + under + "'", 0), 0u) << log.lines()[0];
    EXPECT_EQ(log.lines()[1].rfind("storage: cannot create cache directory '" + under + "'", 0), 0u) << log.lines()[1];
}

TEST_F(StorageTest, OneGameAtATimeHoldsTheDirectory) {
    // Makes a rival Storage on the same directory and tries to lock it. The rival is destroyed on
    // return, so a lock it wins is given up at once and later calls start afresh.
    auto second = [&] {
        lh::Storage other(tmp.path().string());
        std::string why;
        const bool locked = other.lock(&why);
        return std::make_pair(locked && !other.heldElsewhere(), why);
    };
    {
        lh::Storage first(tmp.path().string());
        ASSERT_TRUE(first.lock());
        EXPECT_FALSE(first.heldElsewhere());
        EXPECT_TRUE(first.lock()) << "taking it again is a no-op";
        // The rival lives in the same process, so the lock has to tell two Storage objects apart.
        // An fcntl record lock belongs to the whole process and would let both in.
        const auto [locked, why] = second();
        EXPECT_FALSE(locked);
        EXPECT_EQ(why, "another game holds " + tmp.string() + ": this one will not save");
    }
    EXPECT_TRUE(second().first) << "free once the first is gone";

    // A game killed while it holds the lock leaves no lock behind.
    int ready[2];
    // The child sends one byte after trying the lock, and the parent's read waits for it. Without
    // this the parent could look before the child holds anything.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        lh::Storage held(tmp.path().string());
        char ok = held.lock() ? 1 : 0;
        (void)!::write(ready[1], &ok, 1);
        // The child must not return into the test runner. It sleeps with the lock held until
        // SIGKILL ends it, which runs no destructors, so the release has to come from the system.
        for (;;) ::pause();
    }
    char ok = 0;
    ASSERT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(ok, 1);
    EXPECT_FALSE(second().first) << "held by the child";
    ::kill(child, SIGKILL);
    int status = 0;
    // kill only sends the signal. Waiting makes sure that the process is gone, and its open files
    // with it, before the lock is tried again.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(second().first) << "a dead game's lock is free";
}

// A full disk, simulated by a file-size limit: the write fails part-way, which permissions
// cannot show and which works whoever runs the tests.
TEST_F(StorageTest, WriteFailingPartWayKeepsOldFile) {
    lh::Storage storage(tmp.path().string());
    const std::string old = "the old save, whole";
    ASSERT_TRUE(storage.writeAtomic("save.txt", old));

    // Set only after the old save is written, so that the limit bears on the new write alone.
    lh::test::FileSizeLimit limit;
    expectFailedWriteKeepsOldFile(storage, tmp.path(), old, std::strerror(EFBIG));
}

// The rename step failing (the target is a directory) must not leave the temporary file.
TEST_F(StorageTest, FailedRenameLeavesNoTemporaryFile) {
    lh::Storage storage(tmp.path().string());
    // A file cannot be renamed over a directory, so the write gets as far as its last step. The
    // inner directory shows afterwards that the obstacle was not cleared away.
    fs::create_directories(tmp.path() / "save.txt" / "inside");
    std::string error;
    EXPECT_FALSE(storage.writeAtomic("save.txt", "new", &error));
    EXPECT_NE(error.find(std::strerror(EISDIR)), std::string::npos) << error;
    EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"save.txt"});
    EXPECT_TRUE(fs::is_directory(tmp.path() / "save.txt" / "inside"));
}

// Pointed at a scratch data home so the test leaves the user's own directories alone.
TEST_F(StorageTest, DefaultDataDirIsThePerUserDirectory) {
    // Sets a variable for the length of the test and restores it in the destructor, which also
    // runs when a failed ASSERT returns early.
    struct ScopedEnv {
        std::string name, saved;
        // Tells a variable that was unset from one that was set to nothing, as the two are
        // restored differently.
        bool had;
        ScopedEnv(const char* n, const std::string& value) : name(n) {
            const char* old = std::getenv(n);
            had = old != nullptr;
            // Copied before setenv, which may invalidate the pointer that getenv returned.
            if (had) saved = old;
            ::setenv(n, value.c_str(), 1);
        }
        ~ScopedEnv() {
            if (had)
                ::setenv(name.c_str(), saved.c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    } dataHome("XDG_DATA_HOME", tmp.path().string());

    const std::string dir = lh::Storage::defaultDataDir();
    // The slash in the prefix asks for a directory below the data home, not the data home itself.
    EXPECT_EQ(dir.rfind(tmp.path().string() + "/", 0), 0u) << dir;
    EXPECT_NE(dir.back(), '/');
    EXPECT_NE(dir.find("lilyhop"), std::string::npos) << dir;
    // The scratch directory began empty, so the call must create the directory as well as name it.
    EXPECT_TRUE(fs::is_directory(dir)) << dir;
}

class SettingsStoreTest : public StorageTest {};

TEST_F(SettingsStoreTest, ValuesPersistAcrossInstances) {
    lh::Storage storage(tmp.path().string());
    {
        lh::SettingsStore settings(storage);
        EXPECT_FALSE(settings.has("Sound"));
        EXPECT_EQ(settings.getInt("Sound", 1), 1);
        settings.setInt("Sound", 0);
        settings.setInt("Music", 7);
        // Set twice on purpose: the later value has to win, both in memory and after the reload.
        settings.setInt("Music", -3);
        // The largest 32-bit int, which must come through the file without rounding or wrapping.
        settings.setInt("Big", 2147483647);
        EXPECT_EQ(settings.getInt("Music", 0), -3);
    }
    EXPECT_TRUE(fs::exists(tmp.path() / "settings.json"));

    // A new Storage and a new store share no memory with the first pair, so the values below can
    // only have come from the file.
    lh::Storage again(tmp.path().string());
    lh::SettingsStore settings(again);
    EXPECT_TRUE(settings.has("Sound"));
    EXPECT_EQ(settings.getInt("Sound", 1), 0);
    EXPECT_EQ(settings.getInt("Music", 0), -3);
    EXPECT_EQ(settings.getInt("Big", 0), 2147483647);
    EXPECT_FALSE(settings.has("Vibration"));
    EXPECT_EQ(settings.getInt("Vibration", 5), 5);
}

TEST_F(SettingsStoreTest, MissingFileMeansDefaultsWithoutLogging) {
    lh::Storage storage(tmp.path().string());
    lh::LogCapture log;
    lh::SettingsStore settings(storage, "prefs.json");
    EXPECT_EQ(settings.getInt("Sound", 1), 1);
    EXPECT_TRUE(log.lines().empty());
    // Reading creates nothing; the first write does, under the chosen name.
    EXPECT_TRUE(entries(tmp.path()).empty());
    settings.setInt("Sound", 0);
    EXPECT_EQ(entries(tmp.path()), std::vector<std::string>{"prefs.json"});
}

TEST_F(SettingsStoreTest, AFileThatIsNoObjectMeansDefaultsAndIsKeptAsideBeforeTheFirstWrite) {
    const std::vector<std::string> garbage = {
        "",
        "not json at all",
        "{\"Sound\": 0",
        "[1, 2, 3]",
        "42",
        std::string("\0\0\0\0", 4),
    };
    for (const std::string& text : garbage) {
        SCOPED_TRACE("file '" + text + "'");
        // Each text gets its own directory, so a .damaged copy from the round before cannot
        // satisfy the check.
        TempDir dir;
        writeFile(dir.path() / "settings.json", text);
        lh::Storage storage(dir.path().string());
        lh::LogCapture log;
        lh::SettingsStore settings(storage);
        EXPECT_FALSE(settings.has("Sound"));
        EXPECT_EQ(settings.getInt("Sound", 1), 1);
        // One line in all, though the store was asked twice: the complaint is about the file, not
        // about each lookup.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("settings.json"), std::string::npos) << log.lines()[0];
        // The bad file stays as it was until a write would replace it; then it is kept aside.
        EXPECT_EQ(readFile(dir.path() / "settings.json"), text);

        settings.setInt("Music", 0);
        EXPECT_EQ(readFile(dir.path() / "settings.json.damaged"), text);
        lh::SettingsStore reloaded(storage);
        EXPECT_EQ(reloaded.getInt("Music", 1), 0);
        // One line came from loading the bad file and one from the first write. The reload adds
        // none, so what was written is a sound file.
        EXPECT_EQ(log.lines().size(), 2u) << "the reload is clean";
    }
}

TEST_F(SettingsStoreTest, OneBadValueCostsThatValueOnly) {
    // The bad values are a wrong type, a fraction, or a number out of range: 99999999999 exceeds
    // the int limit of 2147483647, and 1e999 and -1e400 exceed what a double can hold, about
    // 1.8e308.
    const struct {
        const char* text;
        const char* badKey;
        const char* goodKey;
        int goodValue;
    } cases[] = {
        {R"({"isSFX": 1, "pad": "x"})", "pad", "isSFX", 1},
        {R"({"Sound": "off", "Music": 0})", "Sound", "Music", 0},
        {R"({"Sound": 0, "Volume": 0.5})", "Volume", "Sound", 0},
        {R"({"Sound": 99999999999, "Music": 1})", "Sound", "Music", 1},
        {R"({"Sound": null, "Music": -2})", "Sound", "Music", -2},
        {R"({"Sound": {"deep": [1]}, "Music": 3})", "Sound", "Music", 3},
        {R"({"isSFX":1,"isMUSIC":1e999})", "isMUSIC", "isSFX", 1},
        {R"({"isSFX":-1e400,"isMUSIC":0})", "isSFX", "isMUSIC", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TempDir dir;
        writeFile(dir.path() / "settings.json", c.text);
        lh::Storage storage(dir.path().string());
        lh::LogCapture log;
        lh::SettingsStore settings(storage);
        // No case has 99 as its good value, so falling back to the default cannot pass for reading
        // the file.
        EXPECT_EQ(settings.getInt(c.goodKey, 99), c.goodValue);
        EXPECT_FALSE(settings.has(c.badKey));
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find(std::string("'") + c.badKey + "'"), std::string::npos) << log.lines()[0];

        // Setting an unrelated key rewrites the whole file, which drops the bad value. That is why
        // the original text must be kept aside first, even though most of it was usable.
        settings.setInt("Other", 5);
        EXPECT_EQ(readFile(dir.path() / "settings.json.damaged"), c.text);
        lh::SettingsStore reloaded(storage);
        EXPECT_EQ(reloaded.getInt(c.goodKey, 99), c.goodValue) << "the good value was written back";
        EXPECT_EQ(reloaded.getInt("Other", 0), 5);
    }
}

TEST_F(SettingsStoreTest, AFileThatCannotBeReadOrIsAnotherGamesIsNeverWrittenOver) {
    const std::string text = R"({"isSFX": 1})";
    writeFile(tmp.path() / "settings.json", text);
    // Anyone may rename or create files in this directory, so the child could replace
    // settings.json without being able to read it. What holds it back is the store's own decision,
    // not the system.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0777), 0);
    ASSERT_EQ(::chmod((tmp.path() / "settings.json").c_str(), 0000), 0);
    const std::string problem = lh::test::inUnprivilegedChild([&]() -> std::string {
        lh::Storage storage(tmp.path().string());
        lh::LogCapture log;
        lh::SettingsStore settings(storage);
        if (log.lines().size() != 1 || log.lines()[0].find("this session will not save") == std::string::npos)
            return "expected one line saying so, got " + std::to_string(log.lines().size());
        // The session goes on with the value in memory. The checks below make sure that this
        // neither logs again nor touches the directory.
        settings.setInt("isMUSIC", 1);
        if (settings.getInt("isMUSIC", 0) != 1) return "the value was lost";
        if (log.lines().size() != 1) return "a second line: " + log.lines().back();
        if (entries(tmp.path()) != std::vector<std::string>{"settings.json"}) return "the file was moved or written";
        return "";
    });
    EXPECT_EQ(problem, "");
    // The mode is given back so that the parent can read the file even when it is not root.
    ASSERT_EQ(::chmod((tmp.path() / "settings.json").c_str(), 0644), 0);
    EXPECT_EQ(readFile(tmp.path() / "settings.json"), text);

    // Another game holds the directory: its settings are its own.
    lh::Storage first(tmp.path().string());
    ASSERT_TRUE(first.lock());
    lh::Storage second(tmp.path().string());
    // A failed lock leaves this Storage able to read but not to save. Below, the changed value is
    // seen in memory while the file keeps its old text.
    EXPECT_FALSE(second.lock());
    lh::SettingsStore settings(second);
    EXPECT_EQ(settings.getInt("isSFX", 0), 1) << "read as ever";
    settings.setInt("isSFX", 0);
    EXPECT_EQ(settings.getInt("isSFX", 1), 0);
    EXPECT_EQ(readFile(tmp.path() / "settings.json"), text);
}

TEST_F(SettingsStoreTest, FailedWriteKeepsValueInMemoryAndLogsOnce) {
    // The child owns the directory, so that it can take away its own right to write and give it
    // back, which binds it whoever runs the tests.
    const fs::path data = tmp.path() / "data";
    fs::create_directory(data);
    // Lets the child pass through the parent directory to reach its own.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    // Only root may give a directory away. For any other user the directory already belongs to
    // whoever runs the test.
    if (::geteuid() == 0) {
        ASSERT_EQ(::chown(data.c_str(), 65534, 65534), 0);
    }
    const std::string problem = lh::test::inUnprivilegedChild([&]() -> std::string {
        lh::Storage storage(data.string());
        lh::LogCapture log;
        lh::SettingsStore settings(storage);
        // Done after the store is built, so the single log line expected below comes from the
        // failed write and not from loading.
        if (::chmod(data.c_str(), 0555) != 0) return "cannot make the directory read-only";
        settings.setInt("Sound", 0);
        if (settings.getInt("Sound", 1) != 0) return "the value was lost";
        if (log.lines().size() != 1 || log.lines()[0].find("settings.json") == std::string::npos)
            return "expected one line naming the file";
        // Once the obstacle is gone, setting the same value again is not skipped: it was never saved.
        if (::chmod(data.c_str(), 0755) != 0) return "cannot make the directory writable";
        // Memory already holds 0 for this key. A store that skipped values equal to the one in
        // memory would write nothing here, and the reload below would fall back to 1.
        settings.setInt("Sound", 0);
        if (log.lines().size() != 1) return "the second write failed: " + log.lines().back();
        lh::SettingsStore reloaded(storage);
        if (reloaded.getInt("Sound", 1) != 0) return "the value did not reach the file";
        return "";
    });
    EXPECT_EQ(problem, "");
}

}  // namespace

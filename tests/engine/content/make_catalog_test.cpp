/*
 * Runs the make-catalog script on a small content folder and reads its result back with the
 * engine's own ContentCatalog and Sha256, so both sides are held to the same paths, sizes and
 * digests. The script is run once to write the catalog, then twice with --check, before and after
 * a file changes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "content/ContentCatalog.h"
#include "content/Sha256.h"
#include "engine/serialization/TestFiles.h"

using namespace Engine;

namespace {
int RunMakeCatalog(const std::string& arguments) {
    // Error output is dropped, since the last run is meant to fail.
    std::string command = std::string("python3 ") + CLAWDROP_SOURCE_DIR + "/scripts/make-catalog " + arguments + " 2>/dev/null";
    // This is the raw status from std::system, so callers only compare it with zero.
    return std::system(command.c_str());
}
}  // namespace

// The tool and the engine must agree on sizes, digests and paths, or every download fails.
TEST(MakeCatalog, ListsEveryFileKeepsAuthoredKeysAndAddsSceneKeys) {
    TestFiles::TempDir dir;
    const std::string scene = R"({"objects":[{"name":"Lobby"}]})";
    // The length is given because the text starts with a zero byte, which would otherwise end it
    // at once: 3 bytes, 7 characters and 2 bytes make 12.
    const std::string binary("\x00\xff\x10 bytes \xc3\xa9", 12);
    TestFiles::Write(dir / "scenes/Lobby.json", scene);
    TestFiles::Write(dir / "templates/fx/Smoke.json", binary);
    TestFiles::Write(dir / ".hidden/skip.json", "x");
    TestFiles::Write(dir / "catalog.json", R"({"keys":{"start":["templates/","scenes/Gone.json"]}})");

    ASSERT_EQ(RunMakeCatalog(dir.Path().string()), 0);
    ContentCatalog catalog = ContentCatalog::Parse(TestFiles::Read(dir / "catalog.json"));
    // Four files were written, but the hidden one and the catalog itself are not listed.
    ASSERT_EQ(catalog.Files().size(), 2u);
    const CatalogFile* smoke = catalog.FindFile("templates/fx/Smoke.json");
    ASSERT_NE(smoke, nullptr);
    EXPECT_EQ(smoke->size, binary.size());
    EXPECT_EQ(smoke->sha256, Sha256::HexOf(binary));
    EXPECT_EQ(catalog.FindFile("scenes/Lobby.json")->sha256, Sha256::HexOf(scene));
    // "templates/" takes in every file below it, while "scenes/Gone.json" matches no file and adds
    // nothing.
    ASSERT_EQ(catalog.FilesOf("start").size(), 1u);
    EXPECT_EQ(catalog.FilesOf("start")[0].path, "templates/fx/Smoke.json");
    ASSERT_EQ(catalog.FilesOf("Lobby").size(), 1u);

    EXPECT_EQ(RunMakeCatalog("--check " + dir.Path().string()), 0);
    // One more space changes both size and digest, so the catalog no longer fits.
    TestFiles::Write(dir / "scenes/Lobby.json", scene + " ");
    EXPECT_NE(RunMakeCatalog("--check " + dir.Path().string()), 0);
}

/*
 * Writes small JSON files to a temporary folder, loads them into a RecordDatabase and checks the
 * records, the references between them and the errors. Loading turns files into objects found by
 * id, and references given as ids end up pointing at those same shared objects, whatever the order
 * of the files. A later LoadFolder call can refer to records from an earlier one. If a load fails,
 * a LoadError tells where, and none of that folder's records are kept.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/serialization/TestFiles.h"
#include "serialization/JsonSerializer.h"
#include "serialization/RecordDatabase.h"

using namespace Engine;

namespace {

// Not a Record, so it has no id and cannot be referred to. It lives inside the record that owns
// it.
struct Effect : Serializable {
    float amount = 0.f;
    template <class V>
    void VisitFields(V& v) {
        v("amount", amount);
    }
};
struct Burn : Effect {
    float seconds = 1.f;
    template <class V>
    void VisitFields(V& v) {
        Effect::VisitFields(v);
        v("seconds", seconds);
    }
};
ENGINE_REGISTER_RECORD(Burn, "RecordTestBurn");

struct BulletConfig : Record {
    float speed = 1.f;
    TemplateRef prefab;
    template <class V>
    void VisitFields(V& v) {
        v("speed", speed);
        v("prefab", prefab);
    }
};
// This name also works as a folder name: a file without "type" in a folder called BulletConfig is
// read as this type.
ENGINE_REGISTER_RECORD(BulletConfig, "BulletConfig");

// A common base that is not registered itself. It serves for lookups and references that accept
// weapons and shields alike.
struct ItemConfig : Record {
    std::string title;
    template <class V>
    void VisitFields(V& v) {
        v("title", title);
    }
};
struct WeaponConfig : ItemConfig {
    float damage = 0.f;
    RecordRef<BulletConfig> bullet;
    // Takes a weapon or a shield, but not a bullet, which does not derive from ItemConfig.
    RecordRef<ItemConfig> upgrade;
    std::vector<std::unique_ptr<Effect>> effects;
    template <class V>
    void VisitFields(V& v) {
        ItemConfig::VisitFields(v);
        v("damage", damage);
        v("bullet", bullet);
        v("upgrade", upgrade);
        v("effects", effects);
    }
};
struct ShieldConfig : ItemConfig {
    int armour = 0;
    RecordRef<ItemConfig> upgrade;
    template <class V>
    void VisitFields(V& v) {
        ItemConfig::VisitFields(v);
        v("armour", armour);
        v("upgrade", upgrade);
    }
};
ENGINE_REGISTER_RECORD(WeaponConfig, "WeaponConfig");
ENGINE_REGISTER_RECORD(ShieldConfig, "ShieldConfig");

// Names may contain subfolders, which are created as needed.
void WriteAll(const TestFiles::TempDir& dir, const std::map<std::string, std::string>& files) {
    for (auto& [name, text] : files) TestFiles::Write(dir / name, text);
}

}  // namespace

TEST(RecordDatabase, LoadsPolymorphicRecordsAndResolvesReferencesToTheSharedObjects) {
    TestFiles::TempDir dir;
    WriteAll(dir, {
        // "a" comes before the records it points at.
        {"records/items/a-gun.json",
         R"({"id":"gun","type":"WeaponConfig","title":"Gun","damage":12.9,"bullet":"small","upgrade":"shield",)"
         R"("effects":[{"type":"RecordTestBurn","amount":2,"seconds":3}]})"},
        {"records/items/shield.json", R"({"id":"shield","type":"ShieldConfig","armour":4,"upgrade":"gun"})"},
        // No "type": the folder names it; no "id": the file name is the id.
        {"records/BulletConfig/small.json", R"({"speed":20,"prefab":"bullets/Small"})"},
    });
    RecordDatabase db;
    db.LoadFolder(dir / "records");
    ASSERT_EQ(db.Count(), 3u);

    // Asks for the concrete type by id. The pointers obtained here are the yardstick for the
    // references checked below.
    auto gun = db.Get<WeaponConfig>("gun");
    auto shield = db.Get<ShieldConfig>("shield");
    auto bullet = db.Get<BulletConfig>("small");
    EXPECT_EQ(gun->damage, 12.9f);
    EXPECT_EQ(gun->bullet.Get(), bullet.get());
    EXPECT_EQ(bullet->prefab.AssetId(), "bullets/Small");
    // A cycle: each points at the other, both the one shared instance.
    EXPECT_EQ(gun->upgrade.Get(), shield.get());
    EXPECT_EQ(shield->upgrade.Get(), gun.get());
    // Asking by the base type must give the same object, not a copy.
    EXPECT_EQ(db.Get<ItemConfig>("gun").get(), gun.get());
    ASSERT_EQ(gun->effects.size(), 1u);
    auto* burn = dynamic_cast<Burn*>(gun->effects[0].get());
    ASSERT_NE(burn, nullptr);
    EXPECT_EQ(burn->seconds, 3.f);

    // Counts the gun and the shield. The third record, the bullet, is no ItemConfig.
    EXPECT_EQ(db.All<ItemConfig>().size(), 2u);
    // An id that exists but belongs to another type fails in the same way as an unknown id.
    EXPECT_THROW(db.Get<ShieldConfig>("gun"), std::out_of_range);
    EXPECT_THROW(db.Get<ShieldConfig>("missing"), std::out_of_range);

    // A record written back names its references by id.
    Json written = JsonSerializer::Write(*gun);
    EXPECT_EQ(written["bullet"], "small");
    EXPECT_EQ(written["upgrade"], "shield");
}

TEST(RecordDatabase, ALaterFolderSeesRecordsLoadedBefore) {
    TestFiles::TempDir dir;
    WriteAll(dir, {{"base/small.json", R"({"type":"BulletConfig","speed":5})"},
                   {"extra/gun.json", R"({"id":"gun2","type":"WeaponConfig","bullet":"small"})"}});
    RecordDatabase db;
    db.LoadFolder(dir / "base");
    // Must come second: "small" has to be in the database already when gun2's reference is
    // resolved.
    db.LoadFolder(dir / "extra");
    EXPECT_EQ(db.Get<WeaponConfig>("gun2")->bullet.Get(), db.Get<BulletConfig>("small").get());
}

TEST(RecordDatabase, LoadErrorsNameTheFileTheRecordAndTheFieldAndLoadNothing) {
    struct Case {
        std::map<std::string, std::string> files;
        // What the error must report: the file, with the name of the loaded folder in front, then
        // the record, the path of the field and a part of the message.
        std::string file, subject, field, problem;
    };
    // A valid record placed beside the faulty one, so the final count shows that good records are
    // dropped as well when the load fails.
    const std::string ok = R"({"id":"ok","type":"BulletConfig"})";
    // A duplicate id is reported on the later file and names the earlier one. Broken JSON leaves
    // record and field empty, as no id could be read. plain.json has no "type", and its folder,
    // records, is not a registered name either.
    const std::vector<Case> cases = {
        {{{"ok.json", ok}, {"w.json", R"({"id":"w","type":"WeaponConfig","damage":"lots"})"}},
         "records/w.json", "record 'w'", "damage", "expected a number"},
        {{{"ok.json", ok}, {"w.json", R"({"id":"w","type":"WeaponConfig","bullet":"nothing"})"}},
         "records/w.json", "record 'w'", "bullet", "no record has the id 'nothing'"},
        {{{"ok.json", ok}, {"w.json", R"({"id":"w","type":"WeaponConfig","upgrade":"ok"})"}},
         "records/w.json", "record 'w'", "upgrade", "is a BulletConfig, not a"},
        {{{"ok.json", ok}, {"w.json", R"({"id":"w","type":"WeaponConfig","effects":[{"type":"RecordTestBurn"},{"type":"Frost"}]})"}},
         "records/w.json", "record 'w'", "effects[1].type", "unknown type 'Frost'"},
        {{{"ok.json", ok}, {"z.json", R"({"id":"z","type":"Nope"})"}}, "records/z.json", "record 'z'", "type",
         "unknown type 'Nope'"},
        {{{"ok.json", ok}, {"sub/again.json", ok}}, "records/sub/again.json", "record 'ok'", "id",
         "already used by records/ok.json"},
        {{{"ok.json", ok}, {"broken.json", R"({"id":)"}}, "records/broken.json", "", "", "not valid JSON"},
        {{{"ok.json", ok}, {"plain.json", R"({"speed":3})"}}, "records/plain.json", "record 'plain'", "type",
         "names no type"},
    };
    for (const Case& c : cases) {
        TestFiles::TempDir dir;
        WriteAll(dir, {});
        for (auto& [name, text] : c.files) TestFiles::Write(dir / ("records/" + name), text);
        RecordDatabase db;
        try {
            db.LoadFolder(dir / "records");
            ADD_FAILURE() << "no error for " << c.file;
        } catch (const LoadError& e) {
            EXPECT_EQ(e.File(), c.file);
            EXPECT_EQ(e.Subject(), c.subject) << e.what();
            EXPECT_EQ(e.Field(), c.field) << e.what();
            EXPECT_NE(e.Problem().find(c.problem), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.file), std::string::npos);
        }
        // Zero includes ok.json, which had no error of its own.
        EXPECT_EQ(db.Count(), 0u) << c.file;
    }
}

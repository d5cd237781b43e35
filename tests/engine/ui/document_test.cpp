/*
 * Checks how UI documents become element trees: parsing XML with typed attributes, reporting
 * errors by file and line, refusing deep nesting, cloning templates, and showing a document
 * through the UIDocument component. Two custom elements, Recorder and Switch, are registered with
 * the element factory and log their setter calls, which makes the order of attributes visible.
 * Tests parse a string or load from the content service, clone the asset under a parent and query
 * the result. A frame must run before layout or resolved styles are read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "core/GameObject.h"
#include "core/Log.h"
#include "engine/serialization/TestFiles.h"
#include "ui/BoolField.h"
#include "ui/Button.h"
#include "ui/ElementFactory.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "content/ContentService.h"
#include "ui/TemplateContainer.h"
#include "ui/UIAssets.h"
#include "ui/Toggle.h"
#include "ui/UIDocument.h"
#include "ui/VisualTreeAsset.h"

namespace UiTest {
namespace {

const std::string kData = std::string(CLAWDROP_SOURCE_DIR) + "/tests/engine/ui/data/";

// A custom element that records its setter calls.
class Recorder : public VisualElement {
public:
    Recorder() { SetTypeName("Recorder"); }
    void SetName2(const std::string& v) { calls.push_back("particle-name=" + v); }
    void SetCount(int v) { calls.push_back("count=" + std::to_string(v)); }
    // std::to_string writes six decimals, so cutting to four characters turns 0.500000 into 0.50.
    void SetRatio(float v) { calls.push_back("ratio=" + std::to_string(v).substr(0, 4)); }
    void SetSingle(bool v) { calls.push_back(std::string("single=") + (v ? "true" : "false")); }
    void SetTint(Color c) { calls.push_back("tint=" + c.ToHex()); }
    std::vector<std::string> calls;
};

// A bool field subclass whose own attribute comes after the field's.
class Switch : public BoolField {
public:
    Switch() { SetTypeName("Switch"); }
    void SetIsOn(bool on) {
        // The value is logged before it is overwritten, so the entry shows the state this setter
        // found.
        calls.push_back(std::string("IsOn, value was ") + (Value() ? "true" : "false"));
        SetValueWithoutNotify(on);
    }
    // The style class is updated here because both IsOn and the inherited value path set the field
    // through this method, so class and value stay in step.
    void SetValueWithoutNotify(bool v) override {
        BoolField::SetValueWithoutNotify(v);
        EnableClass("switch--on", v);
    }
    std::vector<std::string> calls;
};

// The order of registration is the order in which the setters run, whatever the order in the XML.
// The fixture calls this for each test, so the factory sees the same names registered repeatedly.
void RegisterTestTypes() {
    ElementFactory::Instance()
        .Register<Recorder>("Recorder")
        .String("particle-name", &Recorder::SetName2)
        .Int("count", &Recorder::SetCount)
        .Float("ratio", &Recorder::SetRatio)
        .Bool("\u0131s-single-usage", &Recorder::SetSingle)
        .Colour("tint", &Recorder::SetTint);
    // Naming BoolField as the base gives Switch the inherited attributes, which are applied before
    // its own.
    ElementFactory::Instance().Register<Switch>("Switch", "BoolField").Bool("IsOn", &Switch::SetIsOn);
}

class UiDocumentTest : public UiFixture {
protected:
    UiDocumentTest() { RegisterTestTypes(); }
    // The test documents stand in for the content: "hud.xml" names tests/engine/ui/data/hud.xml.
    void UseDataFolderAsContent() {
        app.GetService<ContentService>().Configure({kData, "", std::filesystem::temp_directory_path() / "clawdrop-ui-doc-test"});
    }
};

TEST_F(UiDocumentTest, CustomElementAttributesAreTypedAndSetInDeclarationOrder) {
    auto asset = VisualTreeAsset::Parse(
        "<UI><Recorder name=\"fx\" tint=\"#FF0000\" \u0131s-single-usage=\"true\" ratio=\"0.5\" count=\"3\" "
        "particle-name=\"Smoke\"/>"
        "<Recorder name=\"plain\" is-single-usage=\"true\"/></UI>",
        "fx.xml");
    LogCapture log;
    asset->CloneTree(Root());
    auto* fx = Root().Q<Recorder>("fx");
    ASSERT_NE(fx, nullptr);
    // The XML lists these attributes in exactly the reverse order, so the result can only come
    // from the order of registration.
    EXPECT_EQ(fx->calls, (std::vector<std::string>{"particle-name=Smoke", "count=3", "ratio=0.50", "single=true",
                                                  "tint=FF0000"}));
    EXPECT_STREQ(fx->TypeName(), "Recorder");
    auto* plain = Root().Q<Recorder>("plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_TRUE(plain->calls.empty()) << "a dotted i is another attribute";
}

TEST_F(UiDocumentTest, BaseFieldAttributesComeFirst) {
    auto asset = VisualTreeAsset::Parse(
        "<UI><Switch name=\"vibration-settings\" IsOn=\"true\" value=\"false\" label=\"Vibration\"/></UI>", "s.xml");
    asset->CloneTree(Root());
    auto* s = Root().Q<Switch>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Name(), "vibration-settings");
    EXPECT_EQ(s->calls, std::vector<std::string>{"IsOn, value was false"});
    // Had IsOn been applied first, value="false" would have switched the field off again, so a
    // true here proves the order.
    EXPECT_TRUE(s->Value());
    EXPECT_TRUE(s->HasClass("switch--on"));
    EXPECT_EQ(s->LabelText(), "Vibration");
}

TEST_F(UiDocumentTest, ErrorsNameTheFileAndLine) {
    struct Case {
        const char* xml;
        // Matched as a part of the message, so an error may say more than this.
        const char* fragment;
    };
    const Case cases[] = {
        {"<UI>\n  <Nope/>\n</UI>", "doc.xml:2: unknown element type <Nope>"},
        {"<UI>\n\n<Recorder count=\"three\"/></UI>", "doc.xml:3: attribute 'count' of <Recorder>: 'three' is not a whole number"},
        {"<UI><Recorder \u0131s-single-usage=\"yes\"/></UI>", "is not a true or false"},
        {"<UI>\n<VisualElement style=\"width: 10qq\"/></UI>", "doc.xml:2: style attribute: invalid value '10qq' for width"},
        {"<UI>\n<Label>\n</UI>", "doc.xml:3:"},
        {"<UI><Style src=\"missing.css\"/></UI>", "cannot open style sheet"},
        {"<UI><Instance template=\"Card\"/></UI>", "unknown template 'Card'"},
        {"<UI><Label picking-mode=\"Sometimes\"/></UI>", "picking-mode must be Position or Ignore"},
    };
    for (const Case& c : cases) {
        try {
            // The last argument is the folder in which a src is looked up, which the missing style
            // sheet case needs.
            VisualTreeAsset::Parse(c.xml, "doc.xml", kData);
            // This does not end the test, so one case without an error still lets the others run.
            ADD_FAILURE() << "no error for " << c.xml;
        } catch (const UIDocumentError& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
    // An unknown attribute is only a warning: parsing goes on, where an unknown element type
    // throws.
    LogCapture log;
    VisualTreeAsset::Parse("<UI>\n<Label text=\"a\" colour=\"red\"/></UI>", "doc.xml");
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "doc.xml:2: <Label> has no attribute 'colour'"));
}

TEST_F(UiDocumentTest, DocumentsNestingBeyondTheBoundAreRefusedNamingTheFile) {
    // Builds the given number of nested elements with inner placed at the deepest point. The
    // surrounding UI tag is not counted in levels.
    auto nested = [](int levels, const std::string& inner = "") {
        std::string xml = "<UI>";
        for (int i = 0; i < levels; ++i) xml += "<VisualElement>";
        xml += inner;
        for (int i = 0; i < levels; ++i) xml += "</VisualElement>";
        return xml + "</UI>";
    };
    // The first depth is one past the bound. The huge ones show that the bound is checked during
    // the descent, since recursing 100000 levels first could exhaust the stack before any error
    // was thrown.
    for (int levels : {VisualTreeAsset::kMaxDepth + 1, 5000, 100000}) {
        try {
            VisualTreeAsset::Parse(nested(levels), "deep.xml");
            ADD_FAILURE() << levels << " levels were taken";
        } catch (const UIDocumentError& e) {
            EXPECT_NE(std::string(e.what()).find("deep.xml:1: elements nest deeper than"), std::string::npos) << e.what();
        }
    }
    auto deepest = VisualTreeAsset::Parse(nested(VisualTreeAsset::kMaxDepth), "deep.xml");
    // A document at exactly the bound must also survive the steps after parsing, so it is cloned
    // and run through a frame of styling and layout.
    deepest->CloneTree(Root());
    Frames();

    // A template counts with the elements around its instance.
    TestFiles::TempDir content;
    // Just over half the bound, so this template is fine alone and passes it only together with
    // enough elements around it.
    TestFiles::Write(content / "ui/half.xml", nested(VisualTreeAsset::kMaxDepth / 2 + 1));
    app.GetService<ContentService>().Configure({content.Path(), "", content / "data"});
    // Here the outer elements and the template add up to (kMaxDepth / 2 - 2) + (kMaxDepth / 2 +
    // 1), which stays within the bound, so no error is expected. substr(4) drops the opening UI
    // tag that nested() writes, because the Template line already brings one.
    VisualTreeAsset::Parse("<UI><Template name=\"Half\" src=\"half.xml\"/>" +
                               nested(VisualTreeAsset::kMaxDepth / 2 - 2, "<Instance template=\"Half\"/>").substr(4),
                           "ui/outer.xml", "ui");
    try {
        // Two more outer levels make the sum kMaxDepth + 1 for an even bound, one too many. The
        // error is reported against the outer document and not the template.
        VisualTreeAsset::Parse("<UI><Template name=\"Half\" src=\"half.xml\"/>" +
                                   nested(VisualTreeAsset::kMaxDepth / 2, "<Instance template=\"Half\"/>").substr(4),
                               "ui/outer.xml", "ui");
        ADD_FAILURE() << "the template nested past the bound";
    } catch (const UIDocumentError& e) {
        EXPECT_NE(std::string(e.what()).find("ui/outer.xml:1: template 'Half' nests"), std::string::npos) << e.what();
    }
}

TEST_F(UiDocumentTest, LoadsFilesWithStyleSheetsTemplatesAndBuiltInElements) {
    UseDataFolderAsContent();
    auto asset = VisualTreeAsset::Load("hud.xml");
    asset->CloneTree(Root());
    // Fonts, sizes and sheet rules are only resolved by a frame; the tree alone would not have
    // them.
    Frames();
    auto* wave = Root().Q<Label>("WaveLabel");
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(wave->Text(), "Wave 1");
    EXPECT_FLOAT_EQ(wave->ResolvedStyle().fontSize(), 56.f);
    EXPECT_TRUE(wave->ResolvedStyle().bold());
    auto* holder = Root().Q("PerksHolder");
    EXPECT_EQ(holder->GetPickingMode(), PickingMode::Ignore);
    auto* first = Root().Q<TemplateContainer>("FirstCard");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->Q("PerkVertical"), nullptr);
    EXPECT_EQ(first->Q("PerkVertical")->Layout().w, 200.f) << "the template's own sheet applies";
    EXPECT_EQ(Root().Q<Button>()->Text(), "II");
    auto* sound = Root().Q<Toggle>("sound");
    EXPECT_TRUE(sound->Value());
    EXPECT_FALSE(sound->EnabledSelf());
    EXPECT_EQ(Root().Q<UI::Image>()->Sprite(), "coin");
    EXPECT_EQ(Root().Q<UI::Image>()->Layout().w, 64.f);
    EXPECT_EQ(Root().QueryAllByClass("btn").size(), 1u);
}

TEST_F(UiDocumentTest, TemplatesCloneIntoIndependentCopies) {
    UseDataFolderAsContent();
    auto card = UIAssets::Current().LoadDocument("card.xml");
    // Both calls give the same asset, so the copies made below all come from one shared source.
    EXPECT_EQ(card, UIAssets::Current().LoadDocument("card.xml")) << "cached";
    VisualElement* holder = AddChild(Root(), "PerksHolder");
    holder->Style().SetFlexDirection(FlexDirection::Row);
    std::vector<VisualElement*> verticals;
    for (int i = 0; i < 3; ++i) {
        auto clone = card->CloneTree();
        clone->SetPickingMode(PickingMode::Ignore);
        clone->AddClass("perk--container");
        // Three cards of 200 need 600 in a 400 wide screen. Without this, flex layout would shrink
        // them and the second would not start at 200.
        clone->Style().SetFlexShrink(0.f);
        clone->Q<Label>("PerkNameLabel")->SetText("Perk " + std::to_string(i));
        // The pointer stays usable after this round, because the clone that holds the element is
        // added to the holder.
        verticals.push_back(clone->Q("PerkVertical"));
        holder->Add(clone);
    }
    Frames();
    ASSERT_EQ(holder->ChildCount(), 3u);
    EXPECT_EQ(Root().QueryAll("PerkVertical").size(), 3u);
    EXPECT_EQ(holder->ChildAt(2)->Q<Label>("PerkNameLabel")->Text(), "Perk 2");
    EXPECT_EQ(Root().Q<Label>("PerkNameLabel")->Text(), "Perk 0") << "the first in document order";
    EXPECT_EQ(verticals[1]->WorldBound().x, 200.f);
    // Only the first copy changes class; the second keeping its opacity and colour shows that the
    // copies share no state.
    verticals[0]->RemoveClass("perk");
    verticals[0]->AddClass("perkNotHover");
    Frames();
    EXPECT_FLOAT_EQ(verticals[0]->ResolvedStyle().opacity(), 0.5f);
    EXPECT_FLOAT_EQ(verticals[1]->ResolvedStyle().opacity(), 1.f);
    EXPECT_EQ(verticals[1]->ResolvedStyle().backgroundColor(), Color::FromHex("#8ED1FC"));

    // The parent is the clone's root, so the whole third card leaves the holder and not just its
    // inner element.
    verticals[2]->Parent()->RemoveFromHierarchy();
    EXPECT_EQ(holder->ChildCount(), 2u);
    // Later children are drawn on top, so bringing a card to the front makes it the last child:
    // Perk 0 moves from index 0 to 1.
    holder->ChildAt(0)->BringToFront();
    EXPECT_EQ(holder->ChildAt(1)->Q<Label>("PerkNameLabel")->Text(), "Perk 0");
    holder->Insert(0, VisualElement::Create());
    EXPECT_EQ(holder->ChildCount(), 3u);
    // Inserting at 0 shifted the two cards up, so the former index 1 is now 2.
    EXPECT_EQ(holder->IndexOf(holder->ChildAt(2)), 2);
}

TEST_F(UiDocumentTest, UIDocumentComponentPutsADocumentOnScreen) {
    auto* go = GameObject::Create("GameplayUI");
    UseDataFolderAsContent();
    auto& doc = go->AddComponent<UIDocument>(UIAssets::Current().LoadDocument("hud.xml"));
    Frames();
    VisualElement* root = doc.RootVisualElement();
    ASSERT_NE(root->Q("HudRoot"), nullptr);
    // The fixture's own panel is one of the two, which is why the counts below return to 1 and not
    // to 0.
    EXPECT_EQ(ui.Panels().size(), 2u);
    // 540 x 960 would be the window; the fixture's screen is 400 x 300, matched by width against 1080.
    EXPECT_NEAR(doc.GetPanel().Scale(), 400.f / 1080.f, 1e-5);
    // At a scale of 400 / 1080 the 400 pixel screen is 1080 units wide, so the document is laid
    // out at its reference width.
    EXPECT_NEAR(root->Layout().w, 1080.f, 1e-3);
    go->SetActive(false);
    EXPECT_EQ(ui.Panels().size(), 1u);
    go->SetActive(true);
    EXPECT_EQ(ui.Panels().size(), 2u);
    GameObject::Destroy(go);
    // The destroyed object gives up its panel during this frame.
    Frames();
    EXPECT_EQ(ui.Panels().size(), 1u);
}

TEST_F(UiDocumentTest, AuthoredFieldsLoadTheSourceWhenTheComponentWakes) {
    UIDocument* doc = nullptr;
    {
        // The batch holds back the component's wake-up until the scope closes. Without it the
        // component would wake inside AddComponent, before source and sortingOrder are set.
        Application::Batch batch(app);
        UseDataFolderAsContent();
        doc = &GameObject::Create("Overlay")->AddComponent<UIDocument>();
        doc->source = "card.xml";
        doc->sortingOrder = 5;
    }
    // No frame has run yet: the document was loaded as the batch closed.
    ASSERT_NE(doc->RootVisualElement()->Q("PerkVertical"), nullptr);
    EXPECT_EQ(doc->SortingOrder(), 5);
    // Panels are kept sorted by order, so 5 comes after the fixture's panel.
    EXPECT_EQ(ui.Panels().back(), &doc->GetPanel()) << "drawn last, on top";
    LogCapture log;
    {
        Application::Batch batch(app);
        // A source that cannot be opened is logged as an error and does not throw out of the
        // batch, so one broken document does not stop the objects around it.
        GameObject::Create("Broken")->AddComponent<UIDocument>().source = "nowhere.xml";
    }
    EXPECT_TRUE(log.Contains(LogLevel::Error, "nowhere.xml: cannot open UI document"));
}

}  // namespace
}  // namespace UiTest

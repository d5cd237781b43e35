/*
 * Turns UI XML into a tree of checked nodes, then builds live elements from that tree as often as
 * a caller asks. Parse hands the document root to a parser whose ParseChildren and ParseElement
 * call each other down the markup and store names, styles, typed attributes and sheets. CloneTree
 * and Build walk the stored nodes later and create new elements, while style sheets and template
 * documents are shared by pointer. Templates are collected in document order, so a <Template> must
 * stand before the <Instance> that names it.
 */
#include "ui/VisualTreeAsset.h"

#include <algorithm>
#include <map>
#include <pugixml.hpp>

#include "core/Log.h"
#include "ui/StyleParser.h"
#include "ui/TemplateContainer.h"
#include "ui/UIAssets.h"

namespace Engine::UI {

namespace {

// Cuts everything up to the last colon, so <ui:Label> and <Label> both look up "Label"; a name
// without a colon comes back whole.
std::string StripPrefix(const char* name) {
    std::string s(name);
    size_t colon = s.rfind(':');
    return colon == std::string::npos ? s : s.substr(colon + 1);
}

// Completes the "is not a ..." message in ParseElement, as in "'abc' is not a whole number".
const char* TypeWord(AttributeType t) {
    switch (t) {
        case AttributeType::String: return "text";
        case AttributeType::Int: return "whole number";
        case AttributeType::Float: return "number";
        case AttributeType::Bool: return "true or false";
        case AttributeType::Color: return "colour";
    }
    return "value";
}

}  // namespace

// State for parsing one document. The asset and the XML text are held by reference, so both must
// outlive the parser.
class VisualTreeParser {
public:
    VisualTreeAsset& asset;
    const std::string& xml;
    std::string baseDir;
    // Keyed by the name attribute and local to this document. A repeated name replaces the entry
    // for later instances; nodes already parsed keep the template they took.
    std::map<std::string, std::shared_ptr<const VisualTreeAsset>> templates;
    int depth = 0;  // of the element being parsed, counting the elements its templates add

    int LineOf(ptrdiff_t offset) const {
        if (offset < 0) return 0;
        size_t end = std::min(static_cast<size_t>(offset), xml.size());
        return 1 + static_cast<int>(std::count(xml.begin(), xml.begin() + static_cast<ptrdiff_t>(end), '\n'));
    }
    UIDocumentError Error(const pugi::xml_node& node, const std::string& message) const {
        return UIDocumentError(asset._source, LineOf(node.offset_debug()), message);
    }
    std::string Where(const pugi::xml_node& node) const {
        return asset._source + ":" + std::to_string(LineOf(node.offset_debug()));
    }
    // Looks src up from the document's folder. A fault inside the sheet is rethrown as a
    // UIDocumentError, so the message names the line of the <Style> tag as well as the sheet's own
    // fault.
    std::shared_ptr<const StyleSheet> Sheet(const pugi::xml_node& node) {
        std::string src = node.attribute("src").as_string();
        if (src.empty()) throw Error(node, "<Style> needs a src attribute");
        try {
            UIAssets& assets = UIAssets::Current();
            std::string file = assets.Resolve(src, baseDir);
            // When Resolve finds nothing, src goes to the loader as written.
            return assets.LoadStyleSheet(file.empty() ? src : file);
        } catch (const StyleSheetError& e) {
            throw Error(node, std::string("style sheet '") + src + "': " + e.what());
        }
    }

    // Elements go to out and sheets to sheets, so a <Style> belongs to whatever encloses it: the
    // asset at the top, otherwise the parent element. Text and XML comments are skipped. Only the
    // call for the document root passes top as true.
    void ParseChildren(const pugi::xml_node& parent, std::vector<VisualTreeAsset::Node>& out,
                       std::vector<std::shared_ptr<const StyleSheet>>& sheets, bool top) {
        for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
            if (child.type() != pugi::node_element) continue;
            std::string tag = StripPrefix(child.name());
            if (tag == "Style") {
                sheets.push_back(Sheet(child));
            } else if (tag == "Template") {
                if (!top) throw Error(child, "<Template> belongs at the top of the document");
                std::string name = child.attribute("name").as_string();
                std::string src = child.attribute("src").as_string();
                if (name.empty() || src.empty()) throw Error(child, "<Template> needs name and src attributes");
                try {
                    UIAssets& assets = UIAssets::Current();
                    std::string file = assets.Resolve(src, baseDir);
                    templates[name] = assets.LoadDocument(file.empty() ? src : file);
                } catch (const UIDocumentError& e) {
                    // Nested faults chain: the message starts with this document's line and ends
                    // with the template's own file, line and fault.
                    throw Error(child, std::string("template '") + name + "': " + e.what());
                }
            } else {
                out.push_back(ParseElement(child, tag));
            }
        }
    }

    VisualTreeAsset::Node ParseElement(const pugi::xml_node& node, const std::string& tag) {
        // Raises depth for the lifetime of this call and lowers it on every way out, exceptions
        // included, so siblings start from the same level. Children of the root tag are level 1.
        struct Level {
            int& depth;
            explicit Level(int& d) : depth(++d) {}
            ~Level() { --depth; }
        } level(depth);
        if (depth > VisualTreeAsset::kMaxDepth)
            throw Error(node, "elements nest deeper than " + std::to_string(VisualTreeAsset::kMaxDepth) + " levels");
        asset._depth = std::max(asset._depth, depth);
        VisualTreeAsset::Node n;
        ElementFactory& factory = ElementFactory::Instance();
        if (tag == "Instance") {
            std::string name = node.attribute("template").as_string();
            auto it = templates.find(name);
            if (it == templates.end()) throw Error(node, "unknown template '" + name + "'");
            // The template's _depth already includes the templates inside it, so no walk is
            // needed. With a limit of 256, an instance at level 250 can take a template 6 levels
            // deep, but not 7.
            if (depth + it->second->_depth > VisualTreeAsset::kMaxDepth)
                throw Error(node, "template '" + name + "' nests its elements deeper than " +
                                      std::to_string(VisualTreeAsset::kMaxDepth) + " levels here");
            asset._depth = std::max(asset._depth, depth + it->second->_depth);
            n.instanceOf = it->second;
            // Build casts the element it creates for an instance to TemplateContainer, so this
            // type and instanceOf must be set together.
            n.type = factory.Find("TemplateContainer");
        } else {
            n.type = factory.Find(tag);
            if (!n.type) throw Error(node, "unknown element type <" + tag + "> (custom types must be registered before loading)");
        }
        auto attributes = factory.AttributesOf(*n.type);
        // Values in markup order; they are put into declaration order once all attributes are
        // read.
        std::vector<std::pair<const AttributeDescriptor*, AttributeValue>> typed;
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
            const std::string name = a.name();
            const std::string value = a.value();
            if (name == "name") {
                n.name = value;
            } else if (name == "class") {
                for (auto& c : SplitTopLevel(value, ' ')) n.classes.push_back(c);
            } else if (name == "style") {
                std::vector<StyleDeclaration> decls;
                CustomProperties custom;
                std::vector<std::pair<std::string, std::string>> vars;
                std::string error;
                // Only the error matters here: a bad declaration is reported with its line at
                // parse time. The parsed results are dropped, and Build applies the text kept in
                // n.style.
                ParseInlineStyle(value, decls, custom, vars, error);
                if (!error.empty()) throw Error(node, "style attribute: " + error);
                n.style = value;
            } else if (name == "picking-mode") {
                // Recorded apart from the value because Position is also the field's default;
                // without the attribute Build leaves the element's own mode alone.
                n.hasPicking = true;
                if (value == "Ignore" || value == "ignore") n.picking = PickingMode::Ignore;
                else if (value == "Position" || value == "position") n.picking = PickingMode::Position;
                else throw Error(node, "picking-mode must be Position or Ignore, not '" + value + "'");
            } else if (name == "enabled") {
                AttributeValue v;
                if (!ElementFactory::ParseValue(AttributeType::Bool, value, v))
                    throw Error(node, "enabled must be true or false, not '" + value + "'");
                // Three states: 1 and 0 come from the markup, and the default -1 tells Build not
                // to call SetEnabled.
                n.enabled = v.b ? 1 : 0;
            } else if (name == "template" && n.instanceOf) {
            } else if (name.rfind("xmlns", 0) == 0) {
            } else {
                // Left here are names that are not common to all elements, not the template name
                // of an instance and not xmlns declarations. A name the type lacks only logs a
                // warning, while a bad value for a known one throws.
                auto d = std::find_if(attributes.begin(), attributes.end(), [&](auto* x) { return x->name == name; });
                if (d == attributes.end()) {
                    Log::Warning(Where(node) + ": <" + tag + "> has no attribute '" + name + "'; ignored");
                    continue;
                }
                AttributeValue v;
                if (!ElementFactory::ParseValue((*d)->type, value, v))
                    throw Error(node, "attribute '" + name + "' of <" + tag + ">: '" + value + "' is not a " +
                                          TypeWord((*d)->type));
                typed.emplace_back(*d, std::move(v));
            }
        }
        // Setters run in the order the type declares its attributes, not the order of the markup.
        for (auto* d : attributes)
            for (auto& t : typed)
                if (t.first == d) n.attributes.push_back(t);
        // An instance may have children of its own; Build adds them after the template's elements.
        ParseChildren(node, n.children, n.sheets, false);
        return n;
    }
};

std::shared_ptr<VisualTreeAsset> VisualTreeAsset::Parse(const std::string& xml, const std::string& sourceName,
                                                        const std::string& baseFolder) {
    auto asset = std::make_shared<VisualTreeAsset>();
    asset->_source = sourceName;
    pugi::xml_document doc;
    // load_buffer parses a copy, so xml keeps its text and the offsets pugixml reports can be
    // counted in it by LineOf.
    pugi::xml_parse_result result = doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    // Made before the result is checked, because a syntax error needs LineOf too.
    VisualTreeParser parser{*asset, xml, baseFolder, {}, 0};
    if (!result)
        throw UIDocumentError(sourceName, parser.LineOf(result.offset), result.description());
    pugi::xml_node root = doc.document_element();
    if (!root) throw UIDocumentError(sourceName, 0, "empty document");
    // The root's own tag and attributes are not read; its children become the asset's top
    // elements.
    parser.ParseChildren(root, asset->_roots, asset->_sheets, true);
    return asset;
}

std::shared_ptr<VisualTreeAsset> VisualTreeAsset::Load(const std::string& path) {
    return UIAssets::Current().ReadDocument(path);
}

// Creates one element and, recursively, its subtree. Template contents come first, so the settings
// on the <Instance> tag are applied to a container that is already filled. The recursion is
// bounded because parsing refused anything deeper than kMaxDepth.
std::shared_ptr<VisualElement> VisualTreeAsset::Build(const Node& node) const {
    std::shared_ptr<VisualElement> e = ElementFactory::Instance().Create(*node.type);
    if (node.instanceOf) {
        auto* container = static_cast<TemplateContainer*>(e.get());
        container->SetTemplateSource(node.instanceOf->SourceName());
        node.instanceOf->CloneTree(*e);
    }
    if (!node.name.empty()) e->SetName(node.name);
    for (auto& c : node.classes) e->AddClass(c);
    if (!node.style.empty()) e->Style().Apply(node.style);
    if (node.hasPicking) e->SetPickingMode(node.picking);
    if (node.enabled >= 0) e->SetEnabled(node.enabled == 1);
    // Follows the declaration order set up by ParseElement, after name, classes, style, picking
    // and enabled have been applied.
    for (auto& [descriptor, value] : node.attributes) descriptor->apply(*e, value);
    for (auto& s : node.sheets) e->AddStyleSheet(s);
    for (auto& child : node.children) e->Add(Build(child));
    return e;
}

// Wraps the other overload: the new container is the target, so it carries the document's sheets
// and the top elements become its children.
std::shared_ptr<TemplateContainer> VisualTreeAsset::CloneTree() const {
    auto container = std::make_shared<TemplateContainer>();
    container->SetTemplateSource(_source);
    CloneTree(*container);
    return container;
}

// The sheets are attached to target itself, not to the single elements, and the elements are added
// in document order.
void VisualTreeAsset::CloneTree(VisualElement& target) const {
    for (auto& s : _sheets) target.AddStyleSheet(s);
    for (auto& root : _roots) target.Add(Build(root));
}

}  // namespace Engine::UI

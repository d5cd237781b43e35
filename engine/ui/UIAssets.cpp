/*
 * Turns UI file names into parsed documents, style sheets and panel settings. A name first goes
 * through Resolve, and the content path it yields is the cache key, so two spellings of one file
 * share an entry. Documents and sheets are kept as shared const objects, while panel settings are
 * parsed anew and only the sheet they name comes from the cache. Failed reads are rethrown as UI
 * errors that carry the file. When content changes, the cached paths decide whether both caches
 * are emptied.
 */
#include "ui/UIAssets.h"

#include <cmath>
#include <filesystem>

#include "content/ContentService.h"
#include "serialization/Json.h"
#include "serialization/SerializationError.h"
#include "ui/PanelSettings.h"
#include "ui/StyleSheet.h"
#include "ui/VisualTreeAsset.h"

namespace Engine::UI {

namespace fs = std::filesystem;

// Made before this service, the content service outlives it.
UIAssets::UIAssets(Application& app) : _content(app.GetService<ContentService>()) {
    _changed = _content.contentChanged.Add([this](const ContentChange& c) { OnContentChanged(c); });
}

UIAssets::~UIAssets() = default;

UIAssets& UIAssets::Current() { return Application::Current().GetService<UIAssets>(); }

// Tries the candidates in order and returns the first that exists. With baseFolder "ui/hud" and
// path "../common.css" they are "ui/common.css", "../common.css" and "ui/../common.css"; only the
// first is normalised. Without a base folder the first candidate is empty and is skipped.
std::string UIAssets::Resolve(const std::string& path, const std::string& baseFolder) {
    std::string base = baseFolder == "." ? "" : baseFolder;
    for (const std::string& candidate :
         {base.empty() ? std::string() : (fs::path(base) / path).lexically_normal().generic_string(), path,
          "ui/" + path})
        if (!candidate.empty() && _content.Exists(candidate)) return candidate;
    return {};
}

std::shared_ptr<VisualTreeAsset> UIAssets::ReadDocument(const std::string& path) {
    std::string file = Resolve(path);
    if (file.empty()) throw UIDocumentError(path, 0, "cannot open UI document");
    // If A includes B and B includes A, the second request for A finds its resolved path still in
    // _loading and throws instead of recursing without end.
    if (_loading.count(file)) throw UIDocumentError(file, 0, "the document includes itself");
    _loading.insert(file);
    try {
        std::string text;
        try {
            text = _content.ReadFile(file);
        } catch (const LoadError& e) {
            throw UIDocumentError(file, 0, "cannot open UI document: " + e.Problem());
        }
        auto asset = VisualTreeAsset::Parse(text, file, fs::path(file).parent_path().generic_string());
        _loading.erase(file);
        return asset;
    } catch (...) {
        // A failed parse must also release the name, or each later try at this file would be
        // refused as including itself.
        _loading.erase(file);
        throw;
    }
}

std::shared_ptr<const VisualTreeAsset> UIAssets::LoadDocument(const std::string& path) {
    std::string file = Resolve(path);
    // An unresolved name gives an empty key, which is never stored because ReadDocument throws
    // before the insert.
    if (auto it = _documents.find(file); it != _documents.end()) return it->second;
    std::shared_ptr<const VisualTreeAsset> asset = ReadDocument(path);
    _documents[file] = asset;
    return asset;
}

std::shared_ptr<const StyleSheet> UIAssets::LoadStyleSheet(const std::string& path) {
    std::string file = Resolve(path);
    if (file.empty()) throw StyleSheetError(path, 0, "cannot open style sheet");
    if (auto it = _sheets.find(file); it != _sheets.end()) return it->second;
    std::string text;
    try {
        text = _content.ReadFile(file);
    } catch (const LoadError& e) {
        throw StyleSheetError(file, 0, "cannot open style sheet: " + e.Problem());
    }
    std::shared_ptr<const StyleSheet> sheet = StyleSheet::Parse(text, file);
    _sheets[file] = sheet;
    return sheet;
}

std::shared_ptr<PanelSettings> UIAssets::LoadPanelSettings(const std::string& path) {
    std::string file = Resolve(path);
    if (file.empty()) throw UIDocumentError(path, 0, "cannot open panel settings");
    Json json;
    try {
        json = ParseJsonFile(_content.ReadFile(file), file);
    } catch (const LoadError& e) {
        throw UIDocumentError(file, 0, "cannot read panel settings: " + e.Problem());
    }
    if (!json.is_object()) throw UIDocumentError(file, 0, "panel settings must be an object, got " + JsonTypeName(json));
    auto number = [&](const Json& value, const std::string& field) {
        if (!value.is_number()) throw UIDocumentError(file, 0, field + ": expected a number, got " + JsonTypeName(value));
        const float n = value.get<float>();
        // The test is on the narrowed float, since a JSON number can be finite as a double yet lie
        // beyond a float's range.
        if (!std::isfinite(n)) throw UIDocumentError(file, 0, field + ": expected a finite number");
        return n;
    };
    auto settings = std::make_shared<PanelSettings>(fs::path(file).filename().string());
    // Fields that are absent keep what PanelSettings starts with. A bad field throws out of the
    // loop, and the half-filled object goes with it.
    for (const auto& [field, value] : json.items()) {
        if (field == "scaleMode") {
            const std::string mode = value.is_string() ? value.get<std::string>() : "";
            if (mode == "ScaleWithScreenSize") settings->SetScaleMode(ScaleMode::ScaleWithScreenSize);
            else if (mode == "ConstantPixelSize") settings->SetScaleMode(ScaleMode::ConstantPixelSize);
            else throw UIDocumentError(file, 0, "scaleMode: expected \"ScaleWithScreenSize\" or \"ConstantPixelSize\"");
        } else if (field == "referenceResolution") {
            if (!value.is_object() || !value.contains("x") || !value.contains("y"))
                throw UIDocumentError(file, 0, "referenceResolution: expected {\"x\": width, \"y\": height}");
            const Vector2 reference{number(value["x"], "referenceResolution.x"), number(value["y"], "referenceResolution.y")};
            if (reference.x <= 0.f || reference.y <= 0.f)
                throw UIDocumentError(file, 0, "referenceResolution: width and height must be above 0");
            settings->SetReferenceResolution(reference);
        } else if (field == "match") {
            settings->SetMatch(number(value, field));
        } else if (field == "constantScale") {
            const float scale = number(value, field);
            if (scale <= 0.f) throw UIDocumentError(file, 0, "constantScale must be above 0");
            settings->SetConstantScale(scale);
        } else if (field == "themeStyleSheet") {
            if (!value.is_string()) throw UIDocumentError(file, 0, "themeStyleSheet: expected a style sheet path");
            const std::string sheet = value.get<std::string>();
            const std::string resolved = Resolve(sheet, fs::path(file).parent_path().generic_string());
            // A sheet that was not found is passed on as written, so that the error names it and
            // not an empty path.
            settings->SetThemeStyleSheet(LoadStyleSheet(resolved.empty() ? sheet : resolved));
        } else {
            throw UIDocumentError(file, 0, "unknown field '" + field + "'");
        }
    }
    return settings;
}

void UIAssets::ClearCache() {
    // Only the cache's references go; whoever still holds a document or sheet keeps it alive.
    _documents.clear();
    _sheets.clear();
}

void UIAssets::OnContentChanged(const ContentChange& change) {
    // A document holds the sheets and templates it named: any replaced UI file empties both.
    bool replaced = change.everything;
    for (const auto& [file, asset] : _documents) replaced = replaced || change.Touches(file);
    for (const auto& [file, sheet] : _sheets) replaced = replaced || change.Touches(file);
    // Clearing waits until both loops are over, since it would invalidate the iterators they run
    // on.
    if (replaced) ClearCache();
}

}  // namespace Engine::UI

#include "ui/UIAssets.h"

#include <filesystem>

#include "content/ContentService.h"
#include "serialization/SerializationError.h"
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
        _loading.erase(file);
        throw;
    }
}

std::shared_ptr<const VisualTreeAsset> UIAssets::LoadDocument(const std::string& path) {
    std::string file = Resolve(path);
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

void UIAssets::ClearCache() {
    _documents.clear();
    _sheets.clear();
}

void UIAssets::OnContentChanged(const ContentChange& change) {
    // A document holds the sheets and templates it named: any replaced UI file empties both.
    bool replaced = change.everything;
    for (const auto& [file, asset] : _documents) replaced = replaced || change.Touches(file);
    for (const auto& [file, sheet] : _sheets) replaced = replaced || change.Touches(file);
    if (replaced) ClearCache();
}

}  // namespace Engine::UI

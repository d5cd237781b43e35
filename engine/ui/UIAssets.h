#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>

#include "core/Application.h"
#include "core/Event.h"

namespace Engine {
class ContentService;
struct ContentChange;
}

namespace Engine::UI {

class PanelSettings;
class StyleSheet;
class VisualTreeAsset;

// The UI files of the running application, read through the content service, with a cache so
// documents share their style sheets and templates. A download that replaces a UI file empties
// the cache; documents already on screen keep what they were built from.
class UIAssets : public Service {
public:
    explicit UIAssets(Application& app);
    ~UIAssets() override;

    // The service of the current application (made on first use).
    static UIAssets& Current();

    // The content path a UI file is read from: beside the document that names it (in
    // baseFolder), else as given from the content's top, else under ui/. Empty when no content
    // file has that name.
    std::string Resolve(const std::string& path, const std::string& baseFolder = "");

    // Throw UIDocumentError / StyleSheetError naming the file.
    std::shared_ptr<const VisualTreeAsset> LoadDocument(const std::string& path);
    std::shared_ptr<const StyleSheet> LoadStyleSheet(const std::string& path);
    // Panel settings from a JSON file ("ui/Wide.panel.json"):
    //   {"scaleMode": "ScaleWithScreenSize" | "ConstantPixelSize", "referenceResolution": {"x": 1920, "y": 1080},
    //    "match": 1, "constantScale": 1, "themeStyleSheet": "Wide.css"}   (every field optional)
    // Each call makes a new object, so a document that changes its own settings changes no other
    // document's. Throws UIDocumentError naming the file and the field.
    std::shared_ptr<PanelSettings> LoadPanelSettings(const std::string& path);
    // A fresh parse of the document, not cached (its sheets and templates are).
    std::shared_ptr<VisualTreeAsset> ReadDocument(const std::string& path);
    void ClearCache();

private:
    void OnContentChanged(const ContentChange& change);

    ContentService& _content;
    Subscription _changed;
    std::map<std::string, std::shared_ptr<const VisualTreeAsset>> _documents;
    std::map<std::string, std::shared_ptr<const StyleSheet>> _sheets;
    std::set<std::string> _loading;  // documents being read, to refuse one that includes itself
};

}  // namespace Engine::UI

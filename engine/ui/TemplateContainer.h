#pragma once
#include <string>

#include "ui/VisualElement.h"

namespace Engine::UI {

// The element a cloned document lands in: it carries the document's style sheets.
class TemplateContainer : public VisualElement {
public:
    TemplateContainer() { SetTypeName("TemplateContainer"); }
    const std::string& TemplateSource() const { return _source; }
    void SetTemplateSource(std::string source) { _source = std::move(source); }

private:
    std::string _source;
};

}  // namespace Engine::UI

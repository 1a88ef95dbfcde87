#pragma once

#include "view/Texts.h"

#include <QString>

#include <string>

namespace trackmint {

// The view's texts through Qt's translation, by the same context and source
// as the .ts file has them.
class QtTranslator : public Translator
{
public:
    std::string Translate(const Text& text) const override;
    std::string Plural(const Text& text, int64_t count) const override;
};

// The one translator of the Qt windows.
const QtTranslator& QtTexts();

// A text of the view (UTF-8) for a widget.
QString Shown(const std::string& text);

} // namespace trackmint

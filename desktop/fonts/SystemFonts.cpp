/*
 * Asks fontconfig for the fonts whose family matches a name. Each fontconfig object is held by a
 * unique_ptr with its own deleter, so it is destroyed on every return.
 */
#include "desktop/fonts/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace {
struct PatternDeleter
{
    void operator()(FcPattern *pattern) const { FcPatternDestroy(pattern); }
};
struct ObjectSetDeleter
{
    void operator()(FcObjectSet *objects) const { FcObjectSetDestroy(objects); }
};
struct FontSetDeleter
{
    void operator()(FcFontSet *fonts) const { FcFontSetDestroy(fonts); }
};
} // namespace

bool SystemFonts::hasFamily(const QString &family)
{
    const QByteArray name = family.toUtf8();
    const std::unique_ptr<FcPattern, PatternDeleter> pattern(FcPatternCreate());
    const std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(FC_FAMILY, nullptr));
    if (!pattern || !objects ||
        !FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData())))
        return false;
    // A null config means fontconfig's current one; only the family is requested, and one listed
    // font is enough.
    const std::unique_ptr<FcFontSet, FontSetDeleter> fonts(FcFontList(nullptr, pattern.get(), objects.get()));
    return fonts && fonts->nfont > 0;
}

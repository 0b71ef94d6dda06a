#include <shell/CFont.h>

#include <QFontDatabase>
#include <QString>

#include <algorithm>

namespace {

bool is_arial(const std::string& face)
{
    return QString::fromUtf8(face).compare(QLatin1String("Arial"), Qt::CaseInsensitive) == 0;
}

QString family_for(const std::string& face)
{
    if (!is_arial(face))
        return QString::fromUtf8(face);
    // The metric-compatible stand-in keeps layouts made for Arial. The program adds no fonts of
    // its own, so the installed families are asked once: every pane's font is an Arial one, and
    // each question of the font database goes through fontconfig's substitutions.
    static const QString family = [] {
        const QString liberation = QStringLiteral("Liberation Sans");
        if (QFontDatabase::hasFamily(liberation))
            return liberation;
        QFont probe;
        probe.setStyleHint(QFont::SansSerif);
        return probe.defaultFamily();
    }();
    return family;
}

} // namespace

bool CFont::CreateFont(int height, int weight, bool italic, const std::string& face)
{
    if (font)
        return false;
    QFont made;
    made.setFamily(family_for(face));
    if (height != 0)
        made.setPixelSize(height < 0 ? -height : height);
    made.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    made.setItalic(italic);
    made.setUnderline(false);
    made.setStrikeOut(false);
    font = made;
    return true;
}

bool CreateAppFont(CFont& font, int height, bool bold, bool italic, const std::string& face)
{
    font.DeleteObject();
    return font.CreateFont(height, bold ? FontWeightBold : FontWeightNormal, italic,
                           face.empty() ? GetDefaultFontFace() : face);
}

const std::string& GetDefaultFontFace()
{
    static std::string face;
    if (face.empty())
        face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family().toStdString();
    return face;
}

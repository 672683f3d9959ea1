/*
 * Converts between the stored text of an address display and its value. Reading goes through von,
 * which sends custom names through the same cleaning as benannt; roh writes the text back, so a
 * round trip yields the canonical form.
 */
#include "core/xtream/adress_anzeige.h"

#include <QRegularExpression>

namespace tolvek {

namespace {

const QString kNamePrefix = QStringLiteral("name:");

QString bereinigt(const QString &name)
{
    static const QRegularExpression umbrueche(QStringLiteral("[\\r\\n\\t]+"));
    QString text = QString(name).replace(umbrueche, QStringLiteral(" ")).trimmed();
    // Trims again because the cut at 40 characters may leave a blank at the end.
    if (text.size() > AdressAnzeige::kMaxNameLaenge)
        text = text.left(AdressAnzeige::kMaxNameLaenge).trimmed();
    return text;
}

} // namespace

AdressAnzeige AdressAnzeige::von(const QString &stored)
{
    const QString text = stored.trimmed();
    if (text == QLatin1String("aus"))
        return verborgen();
    // "name:A\nB" becomes the name "A B", while "name:" followed only by blanks turns into the
    // hidden form.
    if (text.startsWith(kNamePrefix))
        return benannt(text.mid(kNamePrefix.size()));
    return klar();
}

AdressAnzeige AdressAnzeige::benannt(const QString &name)
{
    const QString text = bereinigt(name);
    return text.isEmpty() ? verborgen() : AdressAnzeige(AnzeigeArt::name, text);
}

QString AdressAnzeige::roh() const
{
    switch (m_art) {
    case AnzeigeArt::aus: return QStringLiteral("aus");
    case AnzeigeArt::name: return kNamePrefix + m_name;
    case AnzeigeArt::adresse: break;
    }
    return QStringLiteral("adresse");
}

QStringList anzeigenRoh(const QStringList &stored)
{
    QStringList result;
    result.reserve(stored.size());
    for (const QString &text : stored)
        result << AdressAnzeige::von(text).roh();
    return result;
}

} // namespace tolvek

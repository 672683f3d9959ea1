#include "support/case_names.h"

namespace tolvek::test {

std::string caseName(const QString &beschreibung)
{
    std::string name;
    bool wortAnfang = true;
    for (const QChar c : beschreibung.normalized(QString::NormalizationForm_KD)) {
        const char16_t u = c.unicode();
        if (u < 128 && c.isLetterOrNumber()) {
            name += wortAnfang ? char(QChar::toUpper(u)) : char(u);
            wortAnfang = false;
        } else if (!c.isLetterOrNumber() && !c.isMark()) {
            // Blanks and signs part words; a letter without an ASCII form is left out within its word.
            wortAnfang = true;
        }
    }
    return name;
}

} // namespace tolvek::test

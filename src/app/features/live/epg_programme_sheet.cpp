/*
 * Builds the whole sheet in the constructor, from top to bottom: the title, the channel with its
 * time span, a scrolling description if there is one, and a row of buttons. The watch button
 * answers through `waehle`; the record button only disables itself, and the recording is left to
 * whoever connects to `recordButton()`. Whether that button exists and what it says is decided
 * once from the clock, so a sheet left open does not follow the time.
 */
#include "features/live/epg_programme_sheet.h"

#include "core/config/app_theme.h"
#include "core/profiles/profile_manager.h"
#include "core/utils/clock.h"
#include "features/live/programm_zeilen.h"
#include "features/shared/flow_layout.h"
#include "features/shared/fokus_knopf.h"
#include "features/shared/symbol_icon.h"
#include "features/shared/text_label.h"
#include "l10n/app_localizations.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tolvek {

namespace {

constexpr int kSheetWidth = 640;

// The text colour at 62 percent opacity, for the line of channel and time. It is asked for with
// each sheet, so it takes the accent's text colour in force at that moment.
QColor subdued()
{
    QColor colour = AppAccent::textColor();
    colour.setAlphaF(0.62f);
    return colour;
}

} // namespace

EpgProgrammeSheet::EpgProgrammeSheet(QWidget *requester, const QString &channelName, const EpgEntry &entry,
                                     const Clock &clock)
    : AntwortDialog(requester, QStringLiteral("epg-programme"))
{
    const L t = L::of(requester);
    setBottomSheet();
    setContentWidth(kSheetWidth);
    setPanelMargins({20, 20, 20, 20});

    inhalt()->setSpacing(0);
    inhalt()->addWidget(textLabel(entry.title, QStringLiteral("epg-programme-title"), TextStyle::title, tafel()));
    inhalt()->addSpacing(4);
    inhalt()->addWidget(textLabel(channelName + QStringLiteral(" • ") + ProgrammZeilen::zeitspanne(entry),
                                  QStringLiteral("epg-programme-time"), TextStyle::caption, tafel(),
                                  Qt::AlignLeft | Qt::AlignVCenter, subdued()));
    // A description that is missing or only white space gets neither the scroll area nor the gap
    // above it. The trimming serves this test alone; the text is shown as it came.
    if (entry.description && !entry.description->trimmed().isEmpty()) {
        inhalt()->addSpacing(12);
        auto *scroll = new QScrollArea(tafel());
        scroll->setObjectName(QStringLiteral("epg-programme-description"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setFocusPolicy(Qt::NoFocus);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QLabel *text = textLabel(*entry.description, QStringLiteral("epg-programme-text"), TextStyle::body, scroll);
        text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        scroll->setWidget(text);
        // A scroll area fills its view and content with the window's colour; the text lies on the sheet's own.
        scroll->viewport()->setAutoFillBackground(false);
        text->setAutoFillBackground(false);
        // The label gets the same width, 628, that `heightForWidth` is asked for below, so the
        // measured height fits the lines as they really wrap.
        text->setFixedWidth(kSheetWidth - 12);
        // The area grows with its text up to the limit: a text 90 pixels high allows 92, one 400
        // high allows 220 and scrolls.
        scroll->setMaximumHeight(std::min(kDescriptionHeight, text->heightForWidth(kSheetWidth - 12) + 2));
        inhalt()->addWidget(scroll);
    }
    inhalt()->addSpacing(16);

    auto *buttons = new QWidget(tafel());
    auto *flow = new FlowLayout(buttons, 8, false);
    auto *watch = new FokusKnopf(
        t.liveWatchChannel(), [this] { waehle(kWatch); }, buttons);
    watch->setObjectName(QStringLiteral("epg-watch"));
    watch->setAutoDefault(false);
    tolvek::setSymbol(watch, MaterialSymbol::playArrow,
                      AppAccent::byName(ProfileManager::instance().effectiveAccent()).onPrimary());
    flow->addWidget(watch);
    const QDateTime now = clock.now();
    // A programme that ends at this very millisecond counts as over. `m_record` then stays null,
    // so callers must test `recordButton()` before connecting to it.
    if (now.toMSecsSinceEpoch() < entry.endMs) {
        // For a programme from 20:15 to 21:45 the label names 21:45 when the sheet opens at 20:30,
        // and 20:15 when it opens at 19:00.
        const QString label = entry.isNow(clock) ? t.liveRecordNowUntil(ProgrammZeilen::uhrzeit(entry.end()))
                                                 : t.liveScheduleRecordingAt(ProgrammZeilen::uhrzeit(entry.start()));
        m_record = new QPushButton(label, buttons);
        m_record->setObjectName(QStringLiteral("epg-record"));
        m_record->setAutoDefault(false);
        m_record->setFocusPolicy(Qt::StrongFocus);
        m_record->setProperty(ThemeRole::kProperty, QString::fromLatin1(ThemeRole::outlinedButton));
        tolvek::setSymbol(m_record, MaterialSymbol::record, AppAccent::errorColor());
        m_record->setIconSize({18, 18});
        // One recording per sheet: the button rests while the service is asked.
        QObject::connect(m_record, &QPushButton::clicked, m_record, [button = m_record] { button->setEnabled(false); });
        flow->addWidget(m_record);
    }
    inhalt()->addWidget(buttons);
    watch->setFocus(Qt::OtherFocusReason);
    closeWith(requester);
}

} // namespace tolvek

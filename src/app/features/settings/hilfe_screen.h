#pragma once

#include "features/settings/hilfe_ansichten.h"

namespace tolvek {

/// The help page of the settings: the guides' topics that the maker's server offers in the application's language,
/// one card each, which opens the topic's page. While the list loads, when it is empty and when it failed, a view
/// of its own says so and offers to try again. A change of the language empties the cached guides and loads the list
/// in the new one.
class HilfeScreen final : public HilfeSeite
{
    Q_OBJECT
public:
    /// Null takes the program's help client.
    explicit HilfeScreen(QWidget *parent = nullptr, HilfeClient *client = nullptr);

    /// The language the shown list belongs to.
    QString sprache() const { return m_sprache; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void laden();
    QCoro::Task<> ladenLauf(quint64 lauf);
    QWidget *liste(const QList<HilfeClient::Thema> &themen);
    QCoro::Task<> oeffnen(HilfeClient::Thema thema, QPointer<QWidget> karte);

    HilfeClient &m_client;
    QString m_sprache;
};

} // namespace tolvek

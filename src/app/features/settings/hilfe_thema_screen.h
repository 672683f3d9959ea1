#pragma once

#include "features/settings/hilfe_ansichten.h"

namespace tolvek {

/// One guide of the help: its sections as a column of blocks (notes, lists, label-and-text pairs, texts, pictures),
/// each of which takes the focus, so that the remote steps through a long guide block by block. Its loading, empty
/// and failed states show views of their own with a retry.
class HilfeThemaScreen final : public HilfeSeite
{
    Q_OBJECT
public:
    /// The space under the last block, so that it can be read above the screen's lower edge.
    static constexpr int kUntenRand = 96;

    /// Null takes the program's help client.
    HilfeThemaScreen(QString id, const QString &titel, QWidget *parent = nullptr, HilfeClient *client = nullptr);

private:
    void laden();
    QCoro::Task<> ladenLauf(quint64 lauf);
    QWidget *seite(const QList<HilfeClient::Abschnitt> &abschnitte);
    void absatzFuellen(FokusBlock *block, const HilfeClient::Absatz &absatz);

    HilfeClient &m_client;
    QString m_id;
};

} // namespace tolvek

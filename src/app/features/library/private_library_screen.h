#pragma once

#include "core/library/library_types.h"

#include <QCoro/QCoroTask>
#include <QWidget>

class QMenu;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace tolvek {

/// The private library area: the categories the active profile may see (adult ones are hidden from a child), each
/// a card with its kind, its name (a lock when it is for adults) and its sources, and a menu to manage the sources,
/// rename it or change its kind, and remove it (the files stay); an empty view that invites to create the first
/// one. A card opens the category's page; a new category goes on to the source editor at once. The list follows
/// every change of the store.
class PrivateLibraryScreen : public QWidget
{
    Q_OBJECT
public:
    explicit PrivateLibraryScreen(QWidget *parent = nullptr);
    ~PrivateLibraryScreen() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void aufbauen();
    QWidget *karte(const PrivateCategory &kategorie, QWidget *parent);
    void menueZeigen(const QString &id, QWidget *knopf);
    QCoro::Task<> anlegen();
    QCoro::Task<> bearbeiten(QString id);
    QCoro::Task<> entfernen(QString id);
    QCoro::Task<> quellenOeffnen(QString id);

    QStackedWidget *m_stapel;
    QWidget *m_liste;
    QVBoxLayout *m_karten;
    QWidget *m_leer;
    QMenu *m_menue;
};

} // namespace tolvek

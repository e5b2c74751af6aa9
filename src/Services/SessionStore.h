#pragma once

#include <QObject>

class AppSettings;
class TillShift;
class User;

// The signed-in user, the store's open till shift and its settings record. Each signal fires
// only when the field really changes (records compare by identity).
class SessionStore : public QObject {
    Q_OBJECT
public:
    explicit SessionStore(QObject* parent = nullptr);

    User* currentUser() const { return m_currentUser; }
    TillShift* currentTillShift() const { return m_currentTillShift; }
    AppSettings* settings() const { return m_settings; }

    void setCurrentUser(User* user);
    void setCurrentTillShift(TillShift* shift);
    void setSettings(AppSettings* settings);

    // Only a user whose role text is exactly "admin".
    bool isAdmin() const;

signals:
    void currentUserChanged();
    void currentTillShiftChanged();
    void settingsChanged();

private:
    User* m_currentUser = nullptr;
    TillShift* m_currentTillShift = nullptr;
    AppSettings* m_settings = nullptr;
};

#pragma once
// Per-user options of the desktop integration, kept beside the per-user records in
// ccfs/desktop.ini (one group per login name): the fixed-size records have no room left.

#include <QString>

namespace velmor {

class TDesktopOptions
{
public:
    // `folder` as TClientConfigOpt takes it; empty means the records' folder.
    explicit TDesktopOptions(const QString &folder = {});

    QString FilePath() const { return m_file; }
    // Desktop notifications for pushes; on unless the user turned them off.
    bool NotificationsOn(const QString &loginName) const;
    void SetNotificationsOn(const QString &loginName, bool on);

private:
    QString m_file;
};

} // namespace velmor

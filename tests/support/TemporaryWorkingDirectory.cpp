// SPDX-License-Identifier: GPL-3.0-or-later
#include "TemporaryWorkingDirectory.h"

#include <QDir>

namespace OrovaTest {

TemporaryWorkingDirectory::TemporaryWorkingDirectory()
    : m_previous(QDir::currentPath())
{
    // The directory is entered only if QTemporaryDir made it, so m_entered also tells the
    // destructor whether there is anything to restore.
    m_entered = m_dir.isValid() && QDir::setCurrent(m_dir.path());
}

TemporaryWorkingDirectory::~TemporaryWorkingDirectory()
{
    // Runs in the destructor body, before the m_dir member is destroyed, so the process has left
    // the directory before QTemporaryDir deletes it.
    if (m_entered)
        QDir::setCurrent(m_previous);
}

} // namespace OrovaTest

// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextFileHarness.h"

#include "Dialog_InvParameters.h"
#include "FuzzCheck.h"

#include <QBuffer>
#include <QByteArray>

#include <cmath>

void runTopographyHarness(const uint8_t *data, size_t size)
{
    QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    // Text mode turns "\r\n" into "\n" as the reader sees it.
    QBuffer buffer(&bytes);
    FUZZ_CHECK(buffer.open(QIODevice::ReadOnly | QIODevice::Text));
    const QVector<QPointF> points = Dialog_InvParameters::readTopography(&buffer);

    // The reader may give at most one point per line, and "\n" plus "\r" plus one bounds the line
    // count.
    FUZZ_CHECK(points.size() <= bytes.count('\n') + bytes.count('\r') + 1);
    bool adjacentDuplicate = false;
    for (int i = 0; i < points.size(); ++i) {
        FUZZ_CHECK(std::isfinite(points.at(i).x()) && std::isfinite(points.at(i).y()));
        if (i > 0) {
            // The points must come back sorted by mileage, with ties allowed.
            FUZZ_CHECK(points.at(i - 1).x() <= points.at(i).x());
            // Because the points are sorted, only neighbours need comparing. Mileages closer than
            // 1e-7 count as duplicates.
            if (std::fabs(points.at(i).x() - points.at(i - 1).x()) < 1e-7)
                adjacentDuplicate = true;
        }
    }

    const QVector<double> duplicates = Dialog_InvParameters::duplicateMileages(points);
    // Duplicates are reported exactly when some neighbouring pair lies within 1e-7.
    FUZZ_CHECK(duplicates.isEmpty() == !adjacentDuplicate);
    for (int k = 0; k < duplicates.size(); ++k) {
        FUZZ_CHECK(duplicates.indexOf(duplicates.at(k)) == k); // each reported once
        bool found = false;
        // Each reported mileage must equal the later point of such a pair exactly.
        for (int i = 1; i < points.size() && !found; ++i)
            found = points.at(i).x() == duplicates.at(k)
                && std::fabs(points.at(i).x() - points.at(i - 1).x()) < 1e-7;
        FUZZ_CHECK(found);
    }
}

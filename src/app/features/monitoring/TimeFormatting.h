#pragma once

#include <QString>

// "HH:MM:SS" with whole hours (not wrapped at a day): 3725 gives "01:02:05", 360000 "100:00:00".
QString formatDuration(qint64 seconds);
// "HH:MM": 3725 gives "01:02", 59 gives "00:00".
QString formatDurationHoursMinutes(qint64 seconds);

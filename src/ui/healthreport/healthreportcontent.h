#pragma once

#include <QDate>

#include "views/healthreport.h"

class RecordStore;

// The health report of the days from first to last, both included, as the store holds them,
// worded on the day today: the person, the period's figures and its days.
HealthReportContent healthReportContent(RecordStore& store, const QDate& first, const QDate& last,
                                        const QDate& today);

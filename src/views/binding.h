#pragma once

#include <QString>

class QLineEdit;
class QueryResult;

// Keeps a read-only box showing one field of a result's current row, as its text form.
void bindBox(QLineEdit* box, QueryResult& source, const QString& field);

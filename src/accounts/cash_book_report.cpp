#include "cash_book_report.h"

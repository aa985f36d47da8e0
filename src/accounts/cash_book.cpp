#include "cash_book.h"

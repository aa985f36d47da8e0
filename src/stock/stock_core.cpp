// Items, stock and payroll operations.

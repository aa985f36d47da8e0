// Benchmarks of the receipt and payment vouchers (being written).

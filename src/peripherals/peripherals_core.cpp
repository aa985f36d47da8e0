// QR codes and scanning.

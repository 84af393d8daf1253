// velmor: business-travel days, their allowances and the papers for the tax office.
int main() {
  return 0;
}

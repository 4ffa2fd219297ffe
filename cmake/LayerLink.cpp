// The program that each library is linked into whole, with nothing above it, so that the link
// refuses a call that runs upward.
int main()
{
    return 0;
}

// The entry of TANGLO, the launcher.
int main()
{
    return 0;
}

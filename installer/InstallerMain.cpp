// The entry of TANGLOSU, the installer.
int main()
{
    return 0;
}

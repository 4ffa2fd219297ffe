// The entry of TANGLO-S, the maintenance program.
int main()
{
    return 0;
}

// The entry of TANGLO-M, the game program.
int main()
{
    return 0;
}
